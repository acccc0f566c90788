// A TCP socket that owns one handle, with sends, receives, line reads and
// waits on that one handle. Results are byte counts, or minus the Windows
// Sockets error code.
#pragma once

#include <cstdint>

class WaitLimit;

class Socket {
public:
    enum Kind { kClient = 0, kListening = 1, kAccepted = 2 };

    Socket(int options, char stopByte, int kind);
    virtual ~Socket();

    virtual int Close();
    virtual int Peek(char* buffer, int length);
    virtual int Receive(char* buffer, int length);
    virtual int SendAll(const char* buffer, int length);
    virtual int ReadLine(char* buffer, int length);
    virtual int Poll(int seconds, int microseconds);
    virtual int WaitReadable(int seconds, int microseconds);
    virtual int WaitWritable(int seconds, int microseconds);
    virtual int WaitException(int seconds, int microseconds);
    // Sends what the connection takes now without waiting: the byte count,
    // 0 when it takes nothing yet, or minus the error code.
    virtual int SendSome(const char* buffer, int length);

    // The bounded forms: they wait in the limit's steps and end with
    // kStopped when it says so. Results otherwise as their unbounded forms.
    static constexpr int kStopped = -10060;  // minus the time-out error code
    // flags as for Wait; > 0 ready, kStopped, or another negative error.
    int WaitWithin(int flags, WaitLimit& limit);
    int SendAllWithin(const char* buffer, int length, WaitLimit& limit);
    int ReadLineWithin(char* buffer, int length, WaitLimit& limit);

    // Receive without the copy: points *data at up to length bytes inside the
    // read-ahead and consumes them. Results as Receive. Plain sockets only: a
    // TLS socket reads through its own Receive.
    int ReceiveInPlace(const char** data, int length);

    // Makes the next Close reset the connection at once, dropping what is
    // still unsent, instead of waiting for the peer to take it.
    void DropUnsentOnClose();

    // Negative seconds wait without limit.
    int Wait(int seconds, int microseconds, int flags);
    int WaitConnected(int seconds);

    int Options() const { return options; }
    int GetKind() const { return kind; }
    int IsConnected() const { return connected; }
    int Handle() const { return handle; }
    int Port() const { return port; }
    char StopByte() const { return stopByte; }

    static int LiveCount();
    // Bytes already read from the kernel but not yet handed out.
    int Buffered() const { return bufferEnd - bufferStart; }

protected:
    friend class ListenSocket;
    // For Accept: takes over a handle that is already connected.
    void Adopt(int newHandle, int newPort);

    int options;
    int kind;
    int connected = 0;
    int handle = -1;
    int port = 0;
    char stopByte;

private:
    int RecvOnce(char* buffer, int length, bool peek);
    int Fill();
    void DiscardBuffer();

    // Line reads one recv per byte would cost a system call per byte; the
    // read-ahead keeps the results identical and the calls few.
    char* readAhead = nullptr;
    int bufferStart = 0;
    int bufferEnd = 0;
};

// A wait of seconds and microseconds in whole milliseconds, rounded up and
// capped; -1 (no limit) for negative seconds.
int WaitMilliseconds(int seconds, int microseconds);

// Port text (digits or a service name) to a port in network order; -1 when
// empty, unknown or out of range.
int ServiceToPort(const char* text);
// Host text to an IPv4 address in network order; -1 (all bits set) when
// empty or unknown.
uint32_t HostToAddress(const char* text);
// The same, with the name looked up on a thread of its own while the caller
// waits in the limit's steps, so that a slow name server neither freezes the
// window nor outlasts Stop. 0 with *address set, Socket::kStopped when the
// limit ended the wait, or minus the error code.
int HostToAddressWithin(const char* text, uint32_t* address, WaitLimit& limit);
// What the look-up thread runs: ResolveHostName unless a test puts a name
// server of its own here.
using HostResolver = int (*)(const char* name, uint32_t* addressNetOrder);
extern HostResolver HostLookup;
const char* GetLocalHostName();
