// The response head of one HTTP exchange, filled line by line. Kept free of
// sockets and files so that it can be tested and fuzzed on its own.
#pragma once

#include "base/RefString.h"
#include "net/TransferRecords.h"

#include <vector>

struct ResponseHeadContext {
    bool proxied = false;
    bool acceptCookies = true;  // the object's flag and the build's cookie store together
    bool topLevel = true;
    RefString requestHost;
};

struct ResponseHead {
    explicit ResponseHead(bool putFlag) : noCache(putFlag) {}

    bool haveStatus = false;
    float httpVersion = 0;
    int statusCode = 0;
    int persistent = 0;
    int keepAliveTimeout = 0;
    int keepAliveMax = 0;
    int errorFlag = 0;
    int needAuth = 0;
    int noCache;
    bool markUnreachable = false;   // a 5xx status
    bool forgetCredentials = false;  // a 403 status
    long contentLength = -1;
    int haveLength = 0;
    bool badLength = false;  // negative or not a number
    bool chunked = false;
    bool serverSeen = false;
    RefString serverText;
    RefString location;
    RefString lastModified = "none";
    RefString expires = "none";
    RefString contentType = "text/html";
    RefString mediaType = "";
    RefString extension = "";
    bool authSeen = false;
    RefString scheme;
    RefString parameters;
    std::vector<CookieEntry> cookies;  // in the order they came
};

// "HTTP/%f %d ...": 1 when at least the version and the code were read.
int ParseStatusLine(const char* line, float* version, int* code);
// What "%*[^:]: %[^\r\n]" gives: the value from the first non-blank after the
// colon to the end of the line, "" when there is none; at most 1023 bytes.
RefString HeaderValue(const char* line);
// The extension a media type gives a temporary file, "" when it would hold
// anything beyond letters, digits, '+', '.' and '-' or is too long.
RefString ExtensionForType(const RefString& mediaType);
// Reads a Set-Cookie line into *cookie; 0 when it holds no name=value.
int ParseSetCookie(const char* line, const RefString& requestHost, CookieEntry* cookie);
// Takes over one response line (status line or header).
void ApplyResponseLine(ResponseHead& head, const char* line, const ResponseHeadContext& context);
