#include "engine/base/Deliverable.h"

namespace {
const char* const kNotice = "Free software: use, copy and change it as you like.";
const char* const kNote = "Please report faults to the TARPA developers.";
const char* const kHome = "http://tarpa.invalid/";
const char* const kSecurity =
    "<P>This version talks TLS (Transport Layer Security) through OpenSSL for "
    "https addresses. It negotiates TLS version 1.2 or later and offers no "
    "export-grade and no NULL ciphers.";
}  // namespace

const Deliverable kTarpa32 = {DeliverableKind::Tarpa32, "tarpa32", false, false, false, true,
                              RequestLimit::FromProfile, true, true, true, "WIN32)",
                              kNotice, kNote, kHome, nullptr};
const Deliverable kTarpa32Ssl = {DeliverableKind::Tarpa32Ssl, "tarpa32ssl", false, false, true, true,
                                 RequestLimit::FixedFour, true, true, true, "WIN32)",
                                 kNotice, kNote, kHome, kSecurity};
const Deliverable kTarpa16S = {DeliverableKind::Tarpa16S, "TARPA16S", true, false, false, false,
                               RequestLimit::OneAtATime, false, false, true, "WIN16)",
                               kNotice, kNote, kHome, nullptr};
const Deliverable kTarpaView16 = {DeliverableKind::TarpaView16, "tarpaview16", true, true, false, false,
                                  RequestLimit::OneAtATime, false, false, false, "WIN16)",
                                  kNotice, kNote, kHome, nullptr};

namespace {
const Deliverable* current = &kTarpa32;
}

const Deliverable& CurrentDeliverable() { return *current; }
void SetDeliverable(const Deliverable& d) { current = &d; }
