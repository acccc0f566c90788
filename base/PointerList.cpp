/*
 * Builds the list and its cursor on two primitives: LinkBefore creates nodes, Unlink frees them,
 * and between them they keep head, tail and count in step. The inserting and removing methods of
 * both types come down to these two. Nodes come from one pool shared by all lists, while the data
 * pointers are only carried along, never followed. A cursor holds a bare node pointer, so it goes
 * stale when its node is removed other than through its own RemoveCurrent.
 */
#include "base/PointerList.h"

#include "base/SlabPool.h"

namespace {
// The constexpr constructor makes the pool ready before the constructors of static lists run and
// ask for nodes.
SlabPool nodePool(sizeof(PointerListNode));
}  // namespace

void* PointerListNode::operator new(std::size_t size) { return nodePool.New(size); }
void PointerListNode::operator delete(void* node, std::size_t size) { nodePool.Delete(node, size); }

// The members must be empty first, because AppendAll links onto the existing tail and adds to
// count.
PointerList::PointerList(const PointerList& other) : head(nullptr), tail(nullptr), count(0) {
    AppendAll(other);
}

PointerList::~PointerList() { Clear(); }

PointerList& PointerList::operator=(const PointerList& other) {
    if (&other == this) return *this;  // clearing first would lose the data
    Clear();
    AppendAll(other);
    return *this;
}

void PointerList::AppendAll(const PointerList& other) {
    // Walking a fixed number of nodes keeps AppendAll of the list itself finite.
    PointerListNode* n = other.head;
    for (int left = other.count; left > 0 && n; --left, n = n->next) LinkBefore(nullptr, n->data);
}

void PointerList::Assign(PointerListIterator it) {
    if (it.list == this) {
        // The iterator walks nodes that Clear would free: take a copy first.
        PointerList rest;
        rest.AppendRest(it);
        Clear();
        AppendAll(rest);
        return;
    }
    Clear();
    AppendRest(it);
}

// The cursor comes by value, so the caller's position does not move. The element it rests on is
// not taken: in A, B, C with the cursor on A, B and C are appended.
void PointerList::AppendRest(PointerListIterator it) {
    if (!it.list) return;
    if (it.list == this) {
        // Appending while walking the same list would never reach the end.
        PointerList rest;
        rest.AppendRest(it);
        AppendAll(rest);
        return;
    }
    void* data;
    while (it.Next(data)) LinkBefore(nullptr, data);
}

void PointerList::Clear() {
    while (count > 0 && DropFront()) {
    }
}

// With a null position the old tail becomes the new node's previous, which also covers the empty
// list, where head and tail both end up on the node.
PointerListNode* PointerList::LinkBefore(PointerListNode* at, void* data) {
    PointerListNode* node = new PointerListNode{at, at ? at->previous : tail, data};
    if (node->previous) node->previous->next = node;
    else head = node;
    if (at) at->previous = node;
    else tail = node;
    ++count;
    return node;
}

// After the last node at->next is null, which LinkBefore takes as an append, so the end needs no
// case of its own.
PointerListNode* PointerList::LinkAfter(PointerListNode* at, void* data) {
    return LinkBefore(at ? at->next : head, data);
}

// The node must belong to this list, or the wrong head, tail and count change.
void PointerList::Unlink(PointerListNode* node) {
    if (node->previous) node->previous->next = node->next;
    else head = node->next;
    if (node->next) node->next->previous = node->previous;
    else tail = node->previous;
    --count;
    delete node;
}

PointerListNode* PointerList::Prepend(void* const& data) { return LinkBefore(head, data); }

PointerListNode* PointerList::Append(void* const& data) { return LinkBefore(nullptr, data); }

int PointerList::PopFront(void*& data) {
    if (!head) return 0;
    data = head->data;
    Unlink(head);
    return 1;
}

int PointerList::DropFront() {
    if (!head) return 0;
    Unlink(head);
    return 1;
}

int PointerList::PopBack(void*& data) {
    if (!tail) return 0;
    data = tail->data;
    Unlink(tail);
    return 1;
}

int PointerList::Last(void*& data) const {
    if (!tail) return 0;
    data = tail->data;
    return 1;
}

// An accept function meaning "element is greater than the new one" keeps a list sorted: 3 put into
// 1, 3, 5 lands before 5, behind its equal.
PointerListNode* PointerList::InsertBeforeFirst(void* const& data, PointerListPredicate accept) {
    void* d = data;
    for (PointerListNode* n = head; n; n = n->next)
        if (!accept || accept(n->data, d)) return LinkBefore(n, d);
    return LinkBefore(nullptr, d);
}

int PointerListIterator::First(void*& data) {
    if (!list || !list->head) return 0;
    current = list->head;
    data = current->data;
    return 1;
}

int PointerListIterator::First() {
    void* d;
    return First(d);
}

int PointerListIterator::Last(void*& data) {
    if (!list || !list->tail) return 0;
    current = list->tail;
    data = current->data;
    return 1;
}

int PointerListIterator::Last() {
    void* d;
    return Last(d);
}

// Running off the end leaves current null, the position before the first element, so one more call
// starts over: A, B, 0, A. Previous differs: at the first element it returns 0 and stays there.
int PointerListIterator::Next(void*& data) {
    if (!list) return 0;
    current = current ? current->next : list->head;
    if (!current) return 0;
    data = current->data;
    return 1;
}

int PointerListIterator::Next() {
    void* d;
    return Next(d);
}

int PointerListIterator::Previous(void*& data) {
    if (!current || !current->previous) return 0;
    current = current->previous;
    data = current->data;
    return 1;
}

int PointerListIterator::Previous() {
    void* d;
    return Previous(d);
}

int PointerListIterator::PeekNext(void*& data) const {
    if (!list) return 0;
    PointerListNode* n = current ? current->next : list->head;
    if (!n) return 0;
    data = n->data;
    return 1;
}

int PointerListIterator::PeekPrevious(void*& data) const {
    if (!current || !current->previous) return 0;
    data = current->previous->data;
    return 1;
}

int PointerListIterator::HasNext() const {
    if (!list) return 0;
    return (current ? current->next : list->head) != nullptr;
}

int PointerListIterator::HasPrevious() const { return current && current->previous; }

int PointerListIterator::Current(void*& data) const {
    if (!current) return 0;
    data = current->data;
    return 1;
}

void PointerListIterator::SetCurrent(void* const& data) {
    if (current) current->data = data;
}

// The previous node is read before Unlink frees the current one. Removing the first element leaves
// a null position, and Next then delivers the new head.
void PointerListIterator::RemoveCurrent() {
    if (!current || !list) return;
    PointerListNode* previous = current->previous;
    list->Unlink(current);
    current = previous;
}

// The cursor moves onto the new node, so repeated calls keep the order in which data is given.
PointerListNode* PointerListIterator::InsertAfter(void* const& data) {
    if (!list) return nullptr;
    current = list->LinkAfter(current, data);
    return current;
}

// From a null position the cursor moves onto the new first node; otherwise it stays where it was.
PointerListNode* PointerListIterator::InsertBefore(void* const& data) {
    if (!list) return nullptr;
    if (!current) {
        current = list->LinkBefore(list->head, data);
        return current;
    }
    return list->LinkBefore(current, data);
}
