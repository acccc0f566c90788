// The transfer of the TLS deliverable, with certificates of the test
// authority and https moved to the test server's port.
#pragma once

#include "base/Deliverable.h"
#include "tests/net/NetTestSupport.h"
#include "tests/ssl/MovedPortSocket.h"
#include "tests/ssl/TestCertificates.h"

#include <gtest/gtest.h>

namespace ssltest {

class TlsTransferTest : public nettest::TransferTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestCertificates().made);
        TransferTest::SetUp();
        SetDeliverable(kTarpa32Ssl);
        URLTransfer::SecureSocketFactory = MakeMovedPortSocket;
    }
};

}  // namespace ssltest
