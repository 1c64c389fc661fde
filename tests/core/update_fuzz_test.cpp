// Damaged and hostile packages, made from valid ones with fixed seeds, go through the ZIP reader
// and through the whole staging step: nothing crashes, nothing but ZipError leaves the reader,
// every attempt ends with one of its messages, and no file lands outside the staging folder.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

#include "core/zip_reader.h"
#include "support/applier_fixture.h"
#include "support/zip_writer.h"

namespace lumivo::testing {
namespace {

constexpr int kReaderRounds = 4000;
constexpr int kStagingRounds = 1500;

// Names that try to leave the staging folder, and ordinary ones.
const std::array<const char*, 22> kNamePieces = {"Release/",
                                                 "Lumivo.exe",
                                                 "data/",
                                                 "app.so",
                                                 "../",
                                                 "..\\",
                                                 "/",
                                                 "\\",
                                                 "C:",
                                                 "c:/",
                                                 "C:\\",
                                                 "\\\\?\\",
                                                 "//server/share/",
                                                 "..",
                                                 ".",
                                                 "a/",
                                                 "b\\",
                                                 "x.txt",
                                                 ":",
                                                 "\xc3\xa9",
                                                 "\xff",
                                                 "~"};

// Builds packages from one seeded generator: the same seed and the same sequence of draws give the
// same package. Adding, removing or reordering a draw changes what the seeds yield, and with it
// the mix that the closing expectations of both tests count on.
class PackageMutator {
public:
    explicit PackageMutator(std::uint32_t seed) : _random(seed) {}

    // An archive whose structure is sound, with entry names put together from risky pieces.
    std::string hostileArchive() {
        ZipWriter zip;
        const std::size_t entries = 1 + below(6);
        for (std::size_t i = 0; i < entries; ++i) {
            std::string name;
            // Zero pieces are possible and leave the name empty; three can give a name such as
            // ../C:x.txt.
            const std::size_t pieces = below(5);
            for (std::size_t p = 0; p < pieces; ++p) name += kNamePieces[below(kNamePieces.size())];
            // About a third of the entries get the program's name, which staging needs in order to
            // succeed. It can also come up twice, which puts duplicate names into one archive.
            if (below(3) == 0) name = "Release/Lumivo.exe";
            const std::string content(below(300), static_cast<char>('a' + below(26)));
            if (below(2) == 0) {
                zip.deflated(name, content);
            } else {
                zip.stored(name, content);
            }
        }
        return zip.bytes();
    }

    // Small damage of the kinds a transfer or a hostile writer causes.
    std::string damaged(std::string bytes) {
        const std::size_t steps = 1 + below(3);
        for (std::size_t i = 0; i < steps; ++i) damageOnce(bytes);
        return bytes;
    }

    // Gives 0 to n - 1, and 0 for n = 0, where the remainder would divide by zero.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : _random() % n; }

private:
    void damageOnce(std::string& bytes) {
        // The position can equal the size, so stray bytes can also be appended. There resize() and
        // erase() change nothing, and the bit flip wraps round to the first byte.
        const std::size_t at = below(bytes.size() + 1);
        // Draws 4, 5 and 6 all reach the default, so header fields get three cases of seven and
        // the other kinds of damage one each.
        switch (below(7)) {
            case 0:  // a flipped bit
                if (!bytes.empty()) bytes[at % bytes.size()] ^= static_cast<char>(1 << below(8));
                break;
            case 1:  // cut short
                bytes.resize(at);
                break;
            case 2:  // lost bytes
                bytes.erase(at, 1 + below(16));
                break;
            case 3:  // stray bytes
                bytes.insert(at, 1 + below(4), static_cast<char>(below(256)));
                break;
            default:  // a header field set to a value at a limit
                overwriteField(bytes);
                break;
        }
    }

    void overwriteField(std::string& bytes) {
        static const std::array<std::uint32_t, 9> kValues = {
            0, 1, 0x7F, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
        // Also keeps size() - 3 below from wrapping round to a huge number.
        if (bytes.size() < 4) return;
        // Fields sit right after a signature often enough to aim there.
        std::size_t at = below(bytes.size() - 3);
        const std::size_t signature = bytes.find("PK", at);
        // "PK" opens the four-byte signatures of ZIP records. Offsets 4 to 45 from it reach up to
        // the last byte of a 46-byte central directory header. Otherwise the random position
        // stands.
        if (signature != std::string::npos && below(2) == 0) at = signature + 4 + below(42);
        const std::uint32_t value = kValues[below(kValues.size())];
        const std::size_t width = below(2) == 0 ? 2 : 4;
        // The field can lie past the end when the signature is close to it; bytes that do not fit
        // are dropped. Values go in low byte first, as ZIP stores them: 0x10000 becomes 00 00 01
        // 00 in four bytes, but 00 00 in two.
        for (std::size_t i = 0; i < width && at + i < bytes.size(); ++i) {
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
    }

    std::mt19937 _random;
};

const std::array<std::string, 3>& validPackages() {
    // An ordinary package with folders, one with the program at the root and a backslash in a
    // name, and one whose last three entries point outside. They are built once, on first use.
    static const std::array<std::string, 3> packages = {
        ZipWriter()
            .folder("Release/")
            .deflated("Release/Lumivo.exe", std::string(2000, 'M'))
            .folder("Release/data/")
            .stored("Release/data/app.so", "stored bytes")
            .bytes(),
        ZipWriter().stored("Lumivo.exe", "MZ").deflated("assets\\logo.png", "png").bytes(),
        ZipWriter()
            .deflated("Release/Lumivo.exe", "MZ")
            .stored("../escape.txt", "out")
            .stored("C:/escape.txt", "out")
            .stored("Release/../../escape.txt", "out")
            .bytes(),
    };
    return packages;
}

std::string packageFor(PackageMutator& mutator, int round) {
    // Rounds 0, 3 and 6 get sound archives with risky names, rounds 1, 4 and 7 damaged valid ones,
    // and rounds 2, 5 and 8 risky names and damage together.
    if (round % 3 == 0) return mutator.hostileArchive();
    const auto& valid = validPackages()[mutator.below(validPackages().size())];
    return round % 3 == 1 ? mutator.damaged(valid) : mutator.damaged(mutator.hostileArchive());
}

TEST(ZipReaderFuzz, DamagedArchivesFailOnlyAsZipErrors) {
    int readable = 0;
    for (int round = 0; round < kReaderRounds; ++round) {
        PackageMutator mutator(static_cast<std::uint32_t>(round));
        const std::string bytes = packageFor(mutator, round);
        try {
            const ZipArchive archive(bytes);
            for (const auto& entry : archive.entries()) {
                // The inner try keeps one unreadable entry from ending the round, so the entries
                // after it are read too.
                try {
                    (void)archive.contents(entry);
                } catch (const ZipError&) {
                }
            }
            ++readable;
        } catch (const ZipError&) {
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << e.what();
        }
    }
    // The mix holds archives that open as well as ones that do not.
    EXPECT_GT(readable, kReaderRounds / 10);
    EXPECT_LT(readable, kReaderRounds);
}

class StagingFuzz : public ApplierFixture {
protected:
    // Relative names land in the current folder: it must stay empty too.
    StagingFuzz() : _cwd(root.path() / "cwd"), _oldCwd(std::filesystem::current_path()) {
        std::filesystem::create_directories(_cwd);
        std::filesystem::current_path(_cwd);
    }
    // The current folder belongs to the whole process. This body runs before the fixture's own
    // destructor, so the process has left _cwd by then; Windows refuses to delete a folder that is
    // current.
    ~StagingFuzz() override { std::filesystem::current_path(_oldCwd); }

    const std::filesystem::path _cwd;
    const std::filesystem::path _oldCwd;
};

TEST_F(StagingFuzz, NothingLandsOutsideTheStagingFolder) {
    // The integrity message is left out: without a digest argument stageServed() lets the package
    // through to unpacking, damaged or not.
    const std::set<std::string> messages = {
        "Update ready to install.",
        "Update package is empty.",
        "Update package missing Lumivo.exe. Zip should contain Release folder contents at root.",
        "Update download failed.",
    };
    const std::set<std::string> ownNames = {"cwd",
                                            "install",
                                            "temp",
                                            "temp/LumivoUpdate",
                                            "temp/LumivoUpdate/staged",
                                            "temp/LumivoUpdate/update.zip"};
    std::set<std::string> seen;
    for (int round = 0; round < kStagingRounds; ++round) {
        // Seeds 100000 to 101499 stay clear of the reader test's 0 to 3999, so the two tests draw
        // different packages.
        PackageMutator mutator(static_cast<std::uint32_t>(100000 + round));
        const std::string package = packageFor(mutator, round);
        freshApplier();
        const UpdateApplyResult r = stageServed(package);
        ASSERT_EQ(messages.count(r.message), 1u) << "round " << round << ": " << r.message;
        // An empty package or one without Lumivo.exe is an outcome of its own and leaves `reports`
        // empty; the general failure adds one entry.
        ASSERT_EQ(reports.size(), r.message == "Update download failed." ? 1u : 0u);
        seen.insert(r.message);

        for (const auto& name : namesBelow(root.path())) {
            if (name.starts_with("temp/LumivoUpdate/staged/")) continue;
            ASSERT_EQ(ownNames.count(name), 1u) << "round " << round << " wrote " << name;
        }
    }
    EXPECT_EQ(seen, messages) << "the mix reaches every outcome";
}

}  // namespace
}  // namespace lumivo::testing
