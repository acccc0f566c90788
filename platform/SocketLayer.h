// A small stand-in for the Windows Sockets 1.1 calls the network classes were
// written against, over POSIX sockets. Calls that fail return -1 (or an
// invalid address) and leave a Windows Sockets error code for
// WsaGetLastError, so callers can report "minus the error code" exactly as
// they would on the original interface.
#pragma once

#include <cstdint>

enum WsaError {
    kWsaEINTR = 10004,
    kWsaEBADF = 10009,
    kWsaEACCES = 10013,
    kWsaEFAULT = 10014,
    kWsaEINVAL = 10022,
    kWsaEMFILE = 10024,
    kWsaEWOULDBLOCK = 10035,
    kWsaEINPROGRESS = 10036,
    kWsaEALREADY = 10037,
    kWsaENOTSOCK = 10038,
    kWsaEMSGSIZE = 10040,
    kWsaEPROTONOSUPPORT = 10043,
    kWsaEAFNOSUPPORT = 10047,
    kWsaEADDRINUSE = 10048,
    kWsaEADDRNOTAVAIL = 10049,
    kWsaENETDOWN = 10050,
    kWsaENETUNREACH = 10051,
    kWsaENETRESET = 10052,
    kWsaECONNABORTED = 10053,
    kWsaECONNRESET = 10054,
    kWsaENOBUFS = 10055,
    kWsaEISCONN = 10056,
    kWsaENOTCONN = 10057,
    kWsaESHUTDOWN = 10058,
    kWsaETIMEDOUT = 10060,
    kWsaECONNREFUSED = 10061,
    kWsaEHOSTDOWN = 10064,
    kWsaEHOSTUNREACH = 10065,
    kWsaTYPE_NOT_FOUND = 10109,
    kWsaHOST_NOT_FOUND = 11001,
    kWsaTRY_AGAIN = 11002,
    kWsaNO_RECOVERY = 11003,
    kWsaNO_DATA = 11004
};

// Wait flags, combinable.
enum { kWaitRead = 1, kWaitWrite = 2, kWaitException = 4 };

constexpr uint32_t kInaddrNone = 0xFFFFFFFFu;

// Start and stop are counted but do nothing: POSIX sockets need no set-up.
int WsaStartup();
int WsaCleanup();
int WsaStartCount();

int WsaGetLastError();
// The Windows Sockets code for a POSIX errno value.
int WsaErrorFromErrno(int err);

int SockCreate();  // TCP over IPv4, close-on-exec; -1 on failure
int SockClose(int handle);
int SockShutdownBoth(int handle);
int SockConnect(int handle, uint32_t addressNetOrder, int portNetOrder);
// Starts a connect without waiting for it: 0 when it is already made, 1 when
// it goes on in the background (wait until writable, then ask
// SockConnectResult), -1 on failure.
int SockConnectStart(int handle, uint32_t addressNetOrder, int portNetOrder);
// The outcome of a background connect: 0 made, -1 failed (error set).
int SockConnectResult(int handle);
int SockBindAny(int handle, int portNetOrder);
int SockListen(int handle, int backlog);
int SockAccept(int handle);
// Never raises SIGPIPE.
int SockSend(int handle, const char* buffer, int length);
// Sends what the socket takes now, never waiting, also on a blocking socket;
// -1 with kWsaEWOULDBLOCK when it takes nothing.
int SockSendNoWait(int handle, const char* buffer, int length);
// Never waits, also on a blocking socket: -1 with kWsaEWOULDBLOCK instead.
int SockRecv(int handle, char* buffer, int length, bool peek);
int SockSetLinger(int handle, bool on, int seconds);
int SockSetKeepAlive(int handle, bool on);
int SockSetNoDelay(int handle, bool on);
int SockSetReuseAddress(int handle, bool on);
int SockSetNonBlocking(int handle, bool on);
// The locally bound port in network order, -1 on failure.
int SockLocalPort(int handle);

// Waits on one handle like select() would: returns the number of sets
// (read, write, exception) in which it is ready, 0 on time-out, -1 on error.
// A negative timeout waits without limit.
int SockWait(int handle, int timeoutMs, int flags);
// The same over several handles at once, watching read and exception for
// each; readyRead and readyException receive one flag per handle.
int SockWaitMany(const int* handles, int count, int timeoutMs, bool* readyRead, bool* readyException);

// Dotted IPv4 text to a network-order address; kInaddrNone when malformed.
uint32_t InetAddr(const char* text);
// Resolves a name to its first IPv4 address; -1 (error set) when unknown.
int ResolveHostName(const char* name, uint32_t* addressNetOrder);
// A "tcp" service by name, network order; -1 when unknown. Falls back to a
// built-in table where the system's services database lacks the name.
int ServiceByName(const char* name);
int LocalHostName(char* buffer, int length);
