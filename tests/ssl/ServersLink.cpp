// The loopback servers of the network tests, for the TLS tests.
#include "tests/net/NetTestSupport.cpp"
#include "tests/net/NginxServer.cpp"
