// Unpacking a verified package into the staging folder: layouts, skipped names and archives that
// cannot be read.
#include <gtest/gtest.h>

#include "support/applier_fixture.h"
#include "support/file_bytes.h"
#include "support/zip_writer.h"

namespace lumivo::testing {
namespace {

using Names = std::vector<std::string>;

const char* const kReady = "Update ready to install.";
const char* const kEmpty = "Update package is empty.";
const char* const kMissingExe =
    "Update package missing Lumivo.exe. Zip should contain Release folder contents at root.";
const char* const kFailed = "Update download failed.";

// Stages one archive per attempt on top of ApplierFixture and looks at the outcome from two sides:
// what landed below stagingDir(), and what exists anywhere else under root. The second list is
// where an entry that escaped the staging folder would show up.
class UpdateStagingTest : public ApplierFixture {
protected:
    // Everything in the test's folder outside the staging folder: what the attempt itself makes.
    Names namesOutsideStaging() const {
        // The prefix ends in a slash, so the staged folder itself stays in the list while
        // everything below it drops out. The order from namesBelow is kept, because the callers
        // compare the result with a sorted list.
        Names names;
        for (const auto& name : namesBelow(root.path())) {
            if (!name.starts_with("temp/LumivoUpdate/staged/")) names.push_back(name);
        }
        return names;
    }

    // Keep this in ascending byte order: Layouts compares it element by element, and std::includes
    // in UnreadableArchives requires sorted ranges. Despite the name it also lists a file,
    // update.zip, which Layouts expects to remain after staging.
    const Names kOwnFolders{"install", "temp", "temp/LumivoUpdate", "temp/LumivoUpdate/staged",
                            "temp/LumivoUpdate/update.zip"};
};

// A top folder shared by the whole archive is removed, but only that one level.
// Release/bin/Lumivo.exe becomes bin/Lumivo.exe, still not at the root, so the package is refused;
// A/ and B/ have no common folder and stay. A plain file called Release does not stop
// Release/Lumivo.exe from losing its prefix.
TEST_F(UpdateStagingTest, Layouts) {
    const struct {
        const char* layout;
        ZipWriter archive;
        // Expected names, folders included, in the order namesBelow gives them. Parent folders
        // follow from file paths, so data appears for data/app.so without an entry of its own,
        // while folder entries alone leave nothing behind. Skipped names, such as notes..txt or a
        // top-level policies folder in either letter case, do not fail the package.
        Names staged;
        const char* message;
    } cases[] = {
        {"one top folder",
         ZipWriter()
             .folder("Release/")
             .deflated("Release/Lumivo.exe", "MZ")
             .folder("Release/data/")
             .stored("Release/data/app.so", "so"),
         {"Lumivo.exe", "data", "data/app.so"},
         kReady},
        {"one top folder, backslashes",
         ZipWriter().deflated("Release\\Lumivo.exe", "MZ").deflated("Release\\data\\app.so", "so"),
         {"Lumivo.exe", "data", "data/app.so"},
         kReady},
        {"files at the top",
         ZipWriter().stored("Lumivo.exe", "MZ").deflated("data/app.so", "so"),
         {"Lumivo.exe", "data", "data/app.so"},
         kReady},
        {"a single file at the top",
         ZipWriter().deflated("Lumivo.exe", "MZ"),
         {"Lumivo.exe"},
         kReady},
        {"two top folders",
         ZipWriter().stored("A/Lumivo.exe", "MZ").stored("B/readme.txt", "hi"),
         {"A", "A/Lumivo.exe", "B", "B/readme.txt"},
         kMissingExe},
        {"executable one level down",
         ZipWriter().stored("Release/bin/Lumivo.exe", "MZ"),
         {"bin", "bin/Lumivo.exe"},
         kMissingExe},
        {"folder entries only",
         ZipWriter().folder("Release/").folder("Release\\data\\"),
         {},
         kEmpty},
        {"no entries at all", ZipWriter(), {}, kEmpty},
        {"an empty file",
         ZipWriter().stored("Lumivo.exe", "MZ").deflated("empty.txt", ""),
         {"Lumivo.exe", "empty.txt"},
         kReady},
        {"names that would leave the staging folder or name a drive or stream",
         ZipWriter()
             .stored("Lumivo.exe", "MZ")
             .stored("../x", "up")
             .stored("a/../../x", "up twice")
             .stored("/x", "rooted")
             .stored("C:/x", "drive")
             .stored("c:x", "drive-relative")
             .stored("..\\x", "up, backslash")
             .stored("\\x", "rooted, backslash")
             .stored("notes..txt", "two dots")
             .stored("data/C:", "a drive further on")
             .stored("Lumivo.exe:stream", "a stream")
             .stored("data/ok.txt", "kept"),
         {"Lumivo.exe", "data", "data/ok.txt"},
         kReady},
        {"a file named like the top folder",
         ZipWriter().stored("Release", "a file").stored("Release/Lumivo.exe", "MZ"),
         {"Lumivo.exe", "Release"},
         kReady},
        {"administrative templates stay out of the installation",
         ZipWriter()
             .stored("Lumivo.exe", "MZ")
             .stored("policies/Lumivo.admx", "<policyDefinitions/>")
             .stored("Policies\\en-US\\Lumivo.adml", "<policyDefinitionResources/>")
             .stored("assets/policies/kept.txt", "not the top folder"),
         {"Lumivo.exe", "assets", "assets/policies", "assets/policies/kept.txt"},
         kReady},
        {"the same below one top folder",
         ZipWriter().stored("Release/Lumivo.exe", "MZ").stored("Release/policies/Lumivo.admx", "x"),
         {"Lumivo.exe"},
         kReady},
        {"a later entry replaces an earlier one",
         ZipWriter().stored("Lumivo.exe", "old").deflated("Lumivo.exe", "MZ new"),
         {"Lumivo.exe"},
         kReady},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Rows share one fixture object, so files, reports and progress left by the previous row
        // would otherwise leak into the checks below.
        freshApplier();
        const UpdateApplyResult r = stageServed(c.archive.bytes());
        EXPECT_EQ(r.message, c.message);
        // Both sides are pointers, so this compares addresses, not text. It works because the rows
        // name the constants above; a row that spelled out the same sentence as its own literal
        // could compare unequal.
        EXPECT_EQ(r.ok, c.message == kReady);
        EXPECT_EQ(namesBelow(stagingDir()), c.staged);
        // Checked for refused packages too. Had ../x or a/../../x been followed from the staging
        // folder, both would end up as temp/LumivoUpdate/x and make this list longer.
        EXPECT_EQ(namesOutsideStaging(), kOwnFolders);
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(reports.empty()) << reports.front();
        // A package that was read but refused stops at 0.75, the same last value as an unreadable
        // archive; only a ready update reaches 1.0.
        EXPECT_EQ(progress.back(), r.ok ? 1.0 : 0.75);
    }
}

TEST_F(UpdateStagingTest, FilesHoldTheirDecompressedBytes) {
    std::string large;
    // Comes to 208,890 bytes, well past deflate's 32 KB window, so the file cannot pass by being
    // handled in one small piece.
    for (int i = 0; i < 20000; ++i) large += "line " + std::to_string(i) + "\n";
    // The explicit length keeps the leading zero byte; without it the string would be empty. The
    // zero and the line ending also expose any step that treats the content as text.
    const std::string binary("\0\x01\xff\xfe MZ\r\n", 9);
    stageServed(ZipWriter()
                    .deflated("Release/Lumivo.exe", binary)
                    .deflated("Release/assets/big.txt", large)
                    .stored("Release/assets/raw.bin", binary)
                    .bytes());
    EXPECT_EQ(readBytes(stagingDir() / "Lumivo.exe"), binary);
    EXPECT_EQ(readBytes(stagingDir() / "assets" / "big.txt"), large);
    EXPECT_EQ(readBytes(stagingDir() / "assets" / "raw.bin"), binary);
}

TEST_F(UpdateStagingTest, NamesOutsideAscii) {
    // The name is spelled as UTF-8 bytes: c3 a9 is U+00E9 and e2 98 95 is U+2615.
    const std::string name = "Release/assets/caf\xc3\xa9 \xe2\x98\x95.txt";
    EXPECT_EQ(stageServed(ZipWriter().stored("Release/Lumivo.exe", "MZ").stored(name, "x").bytes()),
              (UpdateApplyResult{true, kReady}));
    // The u8 literal makes the path decode as UTF-8. A plain char string would go through the
    // platform's narrow encoding, which on Windows need not be UTF-8.
    EXPECT_EQ(readBytes(stagingDir() / std::filesystem::path(u8"assets/caf\u00e9 \u2615.txt")),
              "x");
}

// Archives that cannot be read end the attempt as a failed download, reported, with nothing
// written anywhere but the work folder.
TEST_F(UpdateStagingTest, UnreadableArchives) {
    // Spoils only the last entry of an otherwise good archive, after its data and sizes are set
    // and before bytes() writes them out, so headers and data disagree. The valid Lumivo.exe comes
    // first.
    const auto lying = [](auto change) {
        ZipWriter zip;
        zip.stored("Lumivo.exe", "MZ").deflated("data/app.so", std::string(5000, 'a'));
        change(zip.last());
        return zip.bytes();
    };
    // Without an archive comment the end record is the last 22 bytes, so dropping a single byte
    // already leaves it incomplete.
    const std::string honest = ZipWriter().stored("Lumivo.exe", "MZ").bytes();
    const struct {
        const char* problem;
        std::string bytes;
    } cases[] = {
        {"not an archive", "PK but nothing else"},
        {"empty file", ""},
        {"truncated", honest.substr(0, honest.size() / 2)},
        {"directory cut off", honest.substr(0, honest.size() - 1)},
        {"encrypted entry", lying([](ZipWriter::Entry& e) { e.flags |= 1; })},
        {"unsupported method", lying([](ZipWriter::Entry& e) { e.method = 12; })},
        {"claims more than its data", lying([](ZipWriter::Entry& e) { e.size += 1; })},
        {"claims less than its data", lying([](ZipWriter::Entry& e) { e.size -= 1; })},
        {"claims 4 GB", lying([](ZipWriter::Entry& e) { e.size = 0xFFFFFFFE; })},
        {"ZIP64 marker", lying([](ZipWriter::Entry& e) { e.size = 0xFFFFFFFF; })},
        {"compressed size past the directory",
         lying([](ZipWriter::Entry& e) { e.compressedSize += 1000; })},
        {"wrong CRC", lying([](ZipWriter::Entry& e) { e.crc ^= 1; })},
        {"damaged data", lying([](ZipWriter::Entry& e) { e.data[0] = '\xff'; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        freshApplier();
        EXPECT_EQ(stageServed(c.bytes), (UpdateApplyResult{false, kFailed}));
        // The message is the same for all these causes, so the single report is what tells them
        // apart.
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(progress.back(), 0.75);
        // A subset is enough here, unlike in Layouts, because an attempt may end before all of its
        // own folders exist. Anything outside the list still fails the check.
        const Names outside = namesOutsideStaging();
        EXPECT_TRUE(
            std::includes(kOwnFolders.begin(), kOwnFolders.end(), outside.begin(), outside.end()));
    }
}

}  // namespace
}  // namespace lumivo::testing
