#pragma once

#include "core/ports/sha256.h"

namespace lumivo::testing {

// The system's SHA-256 for the core's tests: OpenSSL's libcrypto natively, BCrypt under Wine.
class SystemSha256Provider final : public Sha256Provider {
public:
    std::unique_ptr<Sha256> start() const override;
};

}  // namespace lumivo::testing
