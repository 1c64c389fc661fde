#include "win32/bcrypt_sha256.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

void closeAlgorithm(BCRYPT_ALG_HANDLE algorithm) noexcept {
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
}
void destroyHash(BCRYPT_HASH_HANDLE hash) noexcept { ::BCryptDestroyHash(hash); }

using UniqueAlgorithm = Unique<BCRYPT_ALG_HANDLE, &closeAlgorithm>;
using UniqueHash = Unique<BCRYPT_HASH_HANDLE, &destroyHash>;

constexpr ULONG kDigestSize = 32;

void check(NTSTATUS status, const char* step) {
    if (status < 0) {
        throw std::runtime_error(std::string(step) + " (" +
                                 std::to_string(static_cast<unsigned long>(status)) + ")");
    }
}

class BcryptSha256 final : public Sha256 {
public:
    BcryptSha256() {
        BCRYPT_ALG_HANDLE algorithm = nullptr;
        check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
              "Cannot open SHA-256");
        _algorithm.reset(algorithm);
        BCRYPT_HASH_HANDLE hash = nullptr;
        check(::BCryptCreateHash(_algorithm.get(), &hash, nullptr, 0, nullptr, 0, 0),
              "Cannot start a SHA-256 digest");
        _hash.reset(hash);
    }

    void update(std::string_view bytes) override {
        // BCrypt takes at most 4 GiB per call.
        while (!bytes.empty()) {
            const std::size_t piece =
                std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
            auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
            check(::BCryptHashData(_hash.get(), data, static_cast<ULONG>(piece), 0),
                  "Cannot compute the SHA-256 digest");
            bytes.remove_prefix(piece);
        }
    }

    std::string finish() override {
        UCHAR digest[kDigestSize];
        check(::BCryptFinishHash(_hash.get(), digest, kDigestSize, 0),
              "Cannot finish the SHA-256 digest");
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (const UCHAR byte : digest) {
            hex += kHex[byte >> 4];
            hex += kHex[byte & 0xF];
        }
        return hex;
    }

private:
    // The hash goes before the algorithm it was made from.
    UniqueAlgorithm _algorithm;
    UniqueHash _hash;
};

}  // namespace

std::unique_ptr<Sha256> BcryptSha256Provider::start() const {
    return std::make_unique<BcryptSha256>();
}

}  // namespace lumivo::win32
