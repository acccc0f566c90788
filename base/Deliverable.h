// What makes one program of the family differ from another. Each program's
// main() picks its descriptor before anything else runs; the code consults it
// only at the few places where the programs really behave differently, so
// one test binary can exercise every variant by switching the descriptor.
#pragma once

enum class DeliverableKind { Tarpa32, Tarpa32Ssl, Tarpa16S, TarpaView16 };

enum class RequestLimit {
    FromProfile,  // MaxRequests key, equality test against the active count
    FixedFour,    // constant 4
    OneAtATime    // nothing while any request runs; drain the queues in one call
};

struct Deliverable {
    DeliverableKind kind;
    const char* programName;     // "tarpa32", ...
    bool is16Bit;                // the two 16-bit builds
    bool localFilesOnly;         // main view is a plain wxHtml (tarpaview16)
    bool secureSockets;          // https through TLS
    bool cookies;                // cookie store and the Cookies setting
    RequestLimit requestLimit;
    bool pngAndJpeg;             // PNG and JPEG handlers linked in
    bool listeningSocket;        // ListenSocket and SocketSet exist
    // Stop, Reload (from host) and closing set the transfer's abort flag: without
    // it a stopped transfer from a server that keeps sending never ends.
    bool abortFromWindow;
    const char* userAgentEnd;    // "WIN32)" or "WIN16)"
    // About page pieces that are settings of the program rather than code.
    const char* aboutNotice;
    const char* aboutNote;
    const char* homePageURL;
    const char* aboutSecurityParagraph;  // null when the build has no TLS
};

extern const Deliverable kTarpa32;
extern const Deliverable kTarpa32Ssl;
extern const Deliverable kTarpa16S;
extern const Deliverable kTarpaView16;

// The descriptor in force; tarpa32 until a main() or a test says otherwise.
const Deliverable& CurrentDeliverable();
void SetDeliverable(const Deliverable& d);
