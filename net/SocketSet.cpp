/*
 * Waits on many sockets at once and hands out what happened one event at a time. Select stores the
 * ready handles and sets the cursor back to the start; NextEvent then walks the list from there
 * and matches each socket against those handles. Call NextEvent until it returns null before the
 * next Select.
 */
#include "net/SocketSet.h"

#include "net/ListenSocket.h"
#include "platform/SocketLayer.h"

SocketSet::SocketSet() : sockets(new PointerList), position(new PointerListIterator(*sockets)) {}

// Asks each socket left in the list for its kind, so a caller's own socket must be removed before
// it is destroyed.
SocketSet::~SocketSet() {
    void* data;
    while (sockets->PopFront(data)) {
        Socket* s = static_cast<Socket*>(data);
        if (s->GetKind() == Socket::kAccepted) delete s;
    }
    delete position;
    delete sockets;
}

void SocketSet::Add(Socket* socket) {
    if (!socket) return;
    for (PointerListNode* n = sockets->head; n; n = n->next)
        if (n->data == socket) return;
    sockets->Prepend(static_cast<void*>(socket));
}

void SocketSet::Remove(Socket* socket) {
    PointerListIterator it(*sockets);
    void* data;
    while (it.Next(data)) {
        if (data != socket) continue;
        // Keep the walking cursor valid when it stands on this entry.
        if (position->current == it.current) position->current = it.current->previous;
        it.RemoveCurrent();
        return;
    }
}

int SocketSet::Count() const { return sockets->Count(); }

bool SocketSet::InSet(const int* set, int n, int handle) const {
    for (int i = 0; i < n; ++i)
        if (set[i] == handle) return true;
    return false;
}

int SocketSet::Select(int seconds, int microseconds) {
    int handles[kMaxHandles];
    int n = 0;
    for (PointerListNode* node = sockets->head; node && n < kMaxHandles; node = node->next) {
        int h = static_cast<Socket*>(node->data)->Handle();
        if (h != -1) handles[n++] = h;
    }
    position->current = nullptr;
    // Cleared before the wait, so that after a time-out or an error NextEvent finds nothing from
    // an earlier round.
    readCount = exceptionCount = 0;
    bool r[kMaxHandles], x[kMaxHandles];
    int rc = SockWaitMany(handles, n, WaitMilliseconds(seconds, microseconds), r, x);
    if (rc <= 0) return rc;
    for (int i = 0; i < n; ++i) {
        if (r[i]) readSet[readCount++] = handles[i];
        if (x[i]) exceptionSet[exceptionCount++] = handles[i];
    }
    return rc;
}

Socket* SocketSet::NextEvent(int& event) {
    void* data;
    while (position->Next(data)) {
        Socket* s = static_cast<Socket*>(data);
        int h = s->Handle();
        if (h == -1) continue;
        if (InSet(readSet, readCount, h)) {
            if (s->GetKind() == Socket::kListening) {
                // The cast relies on kListening being used for ListenSocket objects only.
                Socket* accepted = static_cast<ListenSocket*>(s)->Accept();
                event = accepted ? kAccepted : kNone;
                if (accepted) Add(accepted);
                return accepted;
            }
            char c;
            // A readable socket without a byte to show has been closed or has failed. Peek
            // consumes nothing, so the caller still reads everything.
            if (s->Peek(&c, 1) > 0) {
                event = kData;
                return s;
            }
            event = kClosed;
            // Once out of the list the socket is no longer reached by the destructor, so whoever
            // receives this event must delete an accepted one.
            position->RemoveCurrent();
            s->Close();
            return s;
        }
        if (InSet(exceptionSet, exceptionCount, h)) {
            event = kException;
            position->RemoveCurrent();
            s->Close();
            return s;
        }
    }
    event = kNone;
    return nullptr;
}
