// Main windows that browse https servers of the test authority on loopback,
// through a socket that moves the https port to the server's own.
#pragma once

#include "ssl/SSLClientSocket.h"
#include "tests/app/NetFixture.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"

class TlsNetFixture : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        ASSERT_TRUE(ssltest::TestCertificates().made);
        SetDeliverable(kTarpa32Ssl);
        URLTransfer::SecureSocketFactory = ssltest::MakeMovedPortSocket;
    }
    void TearDown() override {
        URLTransfer::SecureSocketFactory = nullptr;
        URLTransfer::ClearUnreachable();
        NetFixture::TearDown();
    }
};
