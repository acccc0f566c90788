/*
 * Holds one constant descriptor for each of the four programs and a pointer to the one in force.
 * RunProgram sets that pointer before the toolkit starts, and other code asks CurrentDeliverable
 * for features instead of testing which program it is in.
 */
#include "base/Deliverable.h"

namespace {
const char* const kNotice = "Free software: use, copy and change it as you like.";
const char* const kNote = "Please report faults to the TARPA developers.";
const char* const kHome = "http://tarpa.invalid/";
const char* const kSecurity =
    "<P>This version talks TLS (Transport Layer Security) through OpenSSL for "
    "https addresses. It negotiates TLS version 1.2 or later and offers no "
    "export-grade and no NULL ciphers.";
}  // namespace

// Also the descriptor in force until SetDeliverable is called. A null security paragraph means
// there is none, so code that uses the field must test it first.
const Deliverable kTarpa32 = {
    .kind = DeliverableKind::Tarpa32,
    .programName = "tarpa32",
    .is16Bit = false,
    .localFilesOnly = false,
    .secureSockets = false,
    .cookies = true,
    .requestLimit = RequestLimit::FromProfile,
    .pngAndJpeg = true,
    .listeningSocket = true,
    .abortFromWindow = true,
    .userAgentEnd = "WIN32)",
    .aboutNotice = kNotice,
    .aboutNote = kNote,
    .homePageURL = kHome,
    .aboutSecurityParagraph = nullptr,
};
// Differs from kTarpa32 in its name and kind, in having secure sockets and the security paragraph,
// and in a fixed request limit where the other takes it from the profile.
const Deliverable kTarpa32Ssl = {
    .kind = DeliverableKind::Tarpa32Ssl,
    .programName = "tarpa32ssl",
    .is16Bit = false,
    .localFilesOnly = false,
    .secureSockets = true,
    .cookies = true,
    .requestLimit = RequestLimit::FixedFour,
    .pngAndJpeg = true,
    .listeningSocket = true,
    .abortFromWindow = true,
    .userAgentEnd = "WIN32)",
    .aboutNotice = kNotice,
    .aboutNote = kNote,
    .homePageURL = kHome,
    .aboutSecurityParagraph = kSecurity,
};
// With cookies off, DecideStartup neither reads the Cookies key nor asks for cookies to be
// applied.
const Deliverable kTarpa16S = {
    .kind = DeliverableKind::Tarpa16S,
    .programName = "TARPA16S",
    .is16Bit = true,
    .localFilesOnly = false,
    .secureSockets = false,
    .cookies = false,
    .requestLimit = RequestLimit::OneAtATime,
    .pngAndJpeg = false,
    .listeningSocket = false,
    .abortFromWindow = true,
    .userAgentEnd = "WIN16)",
    .aboutNotice = kNotice,
    .aboutNote = kNote,
    .homePageURL = kHome,
    .aboutSecurityParagraph = nullptr,
};
// localFilesOnly makes DecideStartup clear applyProxy, so proxy settings in the profile are not
// handed to the transfer. This is the one descriptor with abortFromWindow off.
const Deliverable kTarpaView16 = {
    .kind = DeliverableKind::TarpaView16,
    .programName = "tarpaview16",
    .is16Bit = true,
    .localFilesOnly = true,
    .secureSockets = false,
    .cookies = false,
    .requestLimit = RequestLimit::OneAtATime,
    .pngAndJpeg = false,
    .listeningSocket = false,
    .abortFromWindow = false,
    .userAgentEnd = "WIN16)",
    .aboutNotice = kNotice,
    .aboutNote = kNote,
    .homePageURL = kHome,
    .aboutSecurityParagraph = nullptr,
};

namespace {
const Deliverable* current = &kTarpa32;
}

const Deliverable& CurrentDeliverable() { return *current; }
// Keeps the address, not a copy, so the descriptor must live as long as anyone may call
// CurrentDeliverable; the constants above last for the whole run.
void SetDeliverable(const Deliverable& d) { current = &d; }
