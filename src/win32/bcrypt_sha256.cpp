/*
 * Computes SHA-256 digests through BCrypt functions found at run time. start() makes an object
 * that owns an algorithm handle and a hash handle; update() may then be called any number of
 * times, and finish() once at the end, returning the digest as hexadecimal text. Each step's
 * status goes through check, which turns a failure into an exception.
 */
#include "win32/bcrypt_sha256.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "win32/system_library.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

// BCrypt is loaded on the first digest, not at start: on Wine it brings a whole TLS library
// with it, and the program needs a digest only while an update downloads.
struct BcryptApi {
    // Declared first because the initialisers below search this library.
    SystemLibrary library{"bcrypt.dll"};
    decltype(&::BCryptOpenAlgorithmProvider) openAlgorithmProvider =
        library.find("BCryptOpenAlgorithmProvider");
    decltype(&::BCryptCloseAlgorithmProvider) closeAlgorithmProvider =
        library.find("BCryptCloseAlgorithmProvider");
    decltype(&::BCryptCreateHash) createHash = library.find("BCryptCreateHash");
    decltype(&::BCryptHashData) hashData = library.find("BCryptHashData");
    decltype(&::BCryptFinishHash) finishHash = library.find("BCryptFinishHash");
    decltype(&::BCryptDestroyHash) destroyHash = library.find("BCryptDestroyHash");
};

const BcryptApi& bcrypt() {
    static const BcryptApi api;
    return api;
}

void closeAlgorithm(BCRYPT_ALG_HANDLE algorithm) noexcept {
    bcrypt().closeAlgorithmProvider(algorithm, 0);
}
void destroyHash(BCRYPT_HASH_HANDLE hash) noexcept { bcrypt().destroyHash(hash); }

using UniqueAlgorithm = Unique<BCRYPT_ALG_HANDLE, &closeAlgorithm>;
using UniqueHash = Unique<BCRYPT_HASH_HANDLE, &destroyHash>;

constexpr ULONG kDigestSize = 32;

// An NTSTATUS is a failure when negative; success and informational codes pass. The cast prints it
// unsigned, so 0xC000000D appears as 3221225485.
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
        check(bcrypt().openAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
              "Cannot open SHA-256");
        // The handle is handed to its owner only after the check, so if createHash fails below,
        // the algorithm is still closed as the exception leaves the constructor.
        _algorithm.reset(algorithm);
        BCRYPT_HASH_HANDLE hash = nullptr;
        // With no buffer given, BCrypt allocates the hash object itself; the null secret means a
        // plain digest without a key.
        check(bcrypt().createHash(_algorithm.get(), &hash, nullptr, 0, nullptr, 0, 0),
              "Cannot start a SHA-256 digest");
        _hash.reset(hash);
    }

    void update(std::string_view bytes) override {
        // BCrypt takes at most 4 GiB per call.
        while (!bytes.empty()) {
            // The minimum is taken in size_t, so a large size is not cut off before the
            // comparison: 5 GiB goes as 4294967295 bytes and then 1073741825. An empty input makes
            // no call.
            const std::size_t piece =
                std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
            auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
            check(bcrypt().hashData(_hash.get(), data, static_cast<ULONG>(piece), 0),
                  "Cannot compute the SHA-256 digest");
            bytes.remove_prefix(piece);
        }
    }

    // BCrypt does not accept more data for this hash once it is finished, so neither update() nor
    // finish() may follow.
    std::string finish() override {
        UCHAR digest[kDigestSize];
        check(bcrypt().finishHash(_hash.get(), digest, kDigestSize, 0),
              "Cannot finish the SHA-256 digest");
        static const char kHex[] = "0123456789abcdef";
        std::string hex;
        for (const UCHAR byte : digest) {
            // The high half of the byte comes first: 0x3A gives "3a". The 32 bytes make 64
            // lowercase digits, leading zeros included.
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
