/*
 * Checks the SHA-256 provider against known digests in lower-case hex, feeding the same bytes in
 * pieces of different sizes to show that the result does not depend on how they are cut.
 */
#include "win32/bcrypt_sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivo::win32 {
namespace {

std::string digestOf(const std::string& bytes, std::size_t piece) {
    const auto digest = BcryptSha256Provider().start();
    // Empty input never calls update, so finish must cope with that. The last piece may be
    // shorter, and piece must not be 0 or the loop would not end.
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        digest->update(bytes.substr(at, piece));
    return digest->finish();
}

TEST(BcryptSha256, GivesTheStandardDigestsWhicheverPiecesItIsFed) {
    const std::string million(1'000'000, 'a');
    const struct {
        std::string bytes;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
            // A million one-byte updates would only cost time.
            if (piece == 1 && c.bytes.size() > 1000) continue;
            EXPECT_EQ(digestOf(c.bytes, piece), c.digest) << c.bytes.size() << " in " << piece;
        }
    }
}

}  // namespace
}  // namespace lumivo::win32
