// The records kept in the process-wide lists of the transfer class.
#pragma once

#include "base/RefString.h"

#include <ctime>

class ClientSocket;

// An open persistent connection (the proxy's when proxied).
struct PooledConnection {
    RefString host;
    RefString port;
    time_t lastUse = 0;
    int keepAliveTimeout = 0;
    int requestsLeft = 0;
    float httpVersion = 0;
    int inUse = 0;
    int connectionNumber = 0;
    ClientSocket* socket = nullptr;  // owned
};

// A host and port that failed recently; requests within 2 seconds fail at once.
struct UnreachableHost {
    RefString host;
    RefString port;
    time_t time = 0;
    RefString refusal;  // why the server was refused, when it answered
};

// Credentials a server accepted for one URL.
struct CredentialEntry {
    RefString url;
    RefString scheme;
    RefString parameters;
    RefString credentials;
};

struct CookieEntry {
    RefString host;  // the host of the request that set it
    RefString name;
    RefString value;
    RefString path;
    RefString domain;
    RefString expires;
    int secure = 0;
};
