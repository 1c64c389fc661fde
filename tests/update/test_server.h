#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace lumivo::testing {

// The loopback server of tests/server, started by scripts/test.sh.
inline std::string testServer() {
    const char* port = std::getenv("LUMIVO_TEST_SERVER_PORT");
    if (!port || !*port) {
        throw std::runtime_error(
            "LUMIVO_TEST_SERVER_PORT is not set: run the tests through scripts/test.sh");
    }
    return std::string("http://127.0.0.1:") + port;
}

// The vendor's web site as it looks in one case of the server: /case/<name>.
inline std::string siteOf(const std::string& name) { return testServer() + "/case/" + name; }

}  // namespace lumivo::testing
