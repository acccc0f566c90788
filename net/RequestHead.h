// The head of one request, as it goes on the wire.
#pragma once

#include "base/RefString.h"

#include <string>

struct RequestHeadInput {
    const char* method = "GET";
    bool proxied = false;
    RefString urlText;  // the whole URL, for the request line through a proxy
    RefString path;     // without its leading '/' as a rule
    RefString host;
    // Written after the host in the Host line when it is not the scheme's
    // own port: servers build redirects from it, and a proxy goes there.
    RefString hostPort;
    const char* userAgentEnd = "WIN32)";
    RefString scheme;  // empty: no Authorization line
    RefString credentials;
    bool sendCookies = true;        // the build keeps cookies at all
    bool secureConnection = false;  // cookies marked Secure go only over TLS
    bool post = false;
    bool put = false;
    int bodyLength = 0;
};

extern const char* const kProductVersion;

std::string ComposeRequestHead(const RequestHeadInput& in);

// A byte below 0x20 or 0x7F: text holding one would split a line of the head.
bool HasControlBytes(const RefString& text);
