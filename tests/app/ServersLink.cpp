// The loopback servers of the network tests, the test authority of the TLS
// tests and the image file builders of the decoder tests, for the window
// tests against a server.
#include "tests/image/ImageFixtures.cpp"
#include "tests/net/NetTestSupport.cpp"
#include "tests/net/MailServers.cpp"
#include "tests/net/MailTestSupport.cpp"
#include "tests/net/NginxServer.cpp"
#include "tests/ssl/TestCertificates.cpp"
