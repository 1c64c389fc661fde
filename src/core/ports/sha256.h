#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumivo {

// A SHA-256 digest, fed piece by piece.
class Sha256 {
public:
    virtual ~Sha256() = default;
    virtual void update(std::string_view bytes) = 0;
    // The digest of all bytes fed, as 64 lowercase hexadecimal characters. Called once, last.
    virtual std::string finish() = 0;
};

// Where digests come from: BCrypt on Windows. Throws when the system offers no SHA-256.
class Sha256Provider {
public:
    virtual ~Sha256Provider() = default;
    virtual std::unique_ptr<Sha256> start() const = 0;
};

}  // namespace lumivo
