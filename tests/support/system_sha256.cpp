/*
 * Computes SHA-256 with a library chosen at compile time: BCrypt on Windows, OpenSSL elsewhere.
 * start() hands out a new object that owns one running hash; update() feeds it the data piece by
 * piece, and finish() ends it and returns the digest as hex. A native call that fails while
 * hashing is turned into a std::runtime_error.
 */
#include "support/system_sha256.h"

#include <stdexcept>

#ifdef _WIN32
// bcrypt.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on
#else
#include <openssl/evp.h>
#endif

namespace lumivo::testing {

namespace {

// Writes two lowercase digits per byte, high half first: 0xA3 becomes "a3".
std::string hexOf(const unsigned char* bytes, std::size_t count) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kHex[bytes[i] >> 4];
        hex += kHex[bytes[i] & 0xF];
    }
    return hex;
}

#ifdef _WIN32
class BcryptSha256 final : public Sha256 {
public:
    BcryptSha256() {
        if (BCryptOpenAlgorithmProvider(&_algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            throw std::runtime_error("BCryptOpenAlgorithmProvider failed");
        }
        if (BCryptCreateHash(_algorithm, &_hash, nullptr, 0, nullptr, 0, 0) != 0) {
            // A destructor does not run when its constructor throws, so the provider is released
            // here.
            BCryptCloseAlgorithmProvider(_algorithm, 0);
            throw std::runtime_error("BCryptCreateHash failed");
        }
    }
    ~BcryptSha256() override {
        // The hash was created from the provider, so it is destroyed first.
        BCryptDestroyHash(_hash);
        BCryptCloseAlgorithmProvider(_algorithm, 0);
    }
    BcryptSha256(const BcryptSha256&) = delete;
    BcryptSha256& operator=(const BcryptSha256&) = delete;

    void update(std::string_view bytes) override {
        // BCryptHashData takes a non-const pointer but only reads the input.
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        if (BCryptHashData(_hash, data, static_cast<ULONG>(bytes.size()), 0) != 0) {
            throw std::runtime_error("BCryptHashData failed");
        }
    }
    std::string finish() override {
        // BCryptFinishHash wants a buffer of exactly the digest's length, which is 32 bytes for
        // SHA-256.
        unsigned char digest[32];
        if (BCryptFinishHash(_hash, digest, sizeof digest, 0) != 0) {
            throw std::runtime_error("BCryptFinishHash failed");
        }
        return hexOf(digest, sizeof digest);
    }

private:
    BCRYPT_ALG_HANDLE _algorithm = nullptr;
    BCRYPT_HASH_HANDLE _hash = nullptr;
};
#else
class OpensslSha256 final : public Sha256 {
public:
    OpensslSha256() : _context(EVP_MD_CTX_new()) {
        // The null test comes first, so EVP_DigestInit_ex is not reached without a context.
        if (_context == nullptr || EVP_DigestInit_ex(_context, EVP_sha256(), nullptr) != 1) {
            // EVP_MD_CTX_free accepts null, so both failures can share this path.
            EVP_MD_CTX_free(_context);
            throw std::runtime_error("EVP_DigestInit_ex failed");
        }
    }
    ~OpensslSha256() override { EVP_MD_CTX_free(_context); }
    OpensslSha256(const OpensslSha256&) = delete;
    OpensslSha256& operator=(const OpensslSha256&) = delete;

    void update(std::string_view bytes) override {
        if (EVP_DigestUpdate(_context, bytes.data(), bytes.size()) != 1) {
            throw std::runtime_error("EVP_DigestUpdate failed");
        }
    }
    std::string finish() override {
        // Sized for the largest digest OpenSSL supports; the call reports how many bytes it wrote,
        // and only those become hex.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestFinal_ex(_context, digest, &size) != 1) {
            throw std::runtime_error("EVP_DigestFinal_ex failed");
        }
        return hexOf(digest, size);
    }

private:
    EVP_MD_CTX* _context;
};
#endif

}  // namespace

std::unique_ptr<Sha256> SystemSha256Provider::start() const {
#ifdef _WIN32
    return std::make_unique<BcryptSha256>();
#else
    return std::make_unique<OpensslSha256>();
#endif
}

}  // namespace lumivo::testing
