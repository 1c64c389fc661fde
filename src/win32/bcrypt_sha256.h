#pragma once

#include "core/ports/sha256.h"

namespace lumivo::win32 {

// SHA-256 from Windows' own cryptography (BCrypt).
class BcryptSha256Provider final : public Sha256Provider {
public:
    // Throws std::runtime_error naming the failed step and BCrypt's status.
    std::unique_ptr<Sha256> start() const override;
};

}  // namespace lumivo::win32
