#pragma once

#include "PlatformServer.h"

namespace tessaro::test {

using demo::TFault;
using demo::TNamedValues;
using demo::TRecordedRequest;
using demo::TResponder;

/// The platform server of the tests: in-process on loopback, with the test application key and secret.
class PlatformSimulator : public demo::TPlatformServer {
public:
    static constexpr const char* TestAppKey = "738291";
    static constexpr const char* TestSecret = "TEST-SECRET_0123#XYZ";

    PlatformSimulator() {
        setAppKey(QString::fromLatin1(TestAppKey));
        setSecret(QString::fromLatin1(TestSecret));
    }
};

} // namespace tessaro::test
