/*
 * Runs the file helpers against a real temporary folder and checks what they leave on disk. Most
 * tests set the scene with writeWholeFile and createDirectories, call one helper, then look at the
 * result through another, such as exists or readFile. Several helpers are called with an
 * error_code, and some also in the form that throws system_error. The tests also draw the line
 * between a missing file as a plain answer and as a failure.
 */
#include "core/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/output_file.h"
#include "core/path_text.h"
#include "support/temp_profile.h"

namespace lumivo {
namespace {

class FileSystemTest : public ::testing::Test {
protected:
    Path at(const std::string& name) const { return Path(folder.path()) / Path(name); }

    // GoogleTest builds a new fixture for each test, so names such as "x" can be reused without
    // one test seeing another's files.
    testing::TempFolder folder;
};

TEST_F(FileSystemTest, CreatesEveryMissingFolderAndTellsFilesFromFolders) {
    const Path deep = at("a/b/c");
    files::createDirectories(deep);
    files::createDirectories(deep);  // there already: nothing to do

    std::error_code error;
    EXPECT_TRUE(files::isDirectory(deep, error));
    EXPECT_TRUE(files::exists(deep, error));
    EXPECT_FALSE(files::isRegularFile(deep, error));
    writeWholeFile(deep / "f.txt", "x");
    EXPECT_TRUE(files::isRegularFile(deep / "f.txt", error));
    EXPECT_FALSE(files::isDirectory(deep / "f.txt", error));
    EXPECT_FALSE(files::exists(at("missing"), error));
    EXPECT_FALSE(error) << "a missing file is an answer, not a failure";

    // "f.txt" is a regular file, so no folder can be made below it. Both forms must report that,
    // one through the code and one by throwing.
    files::createDirectories(deep / "f.txt" / "below", error);
    EXPECT_TRUE(error) << "a file is in the way";
    EXPECT_THROW(files::createDirectories(deep / "f.txt" / "below"), std::system_error);
}

TEST_F(FileSystemTest, RenameReplacesTheTargetAndReportsAMissingSource) {
    writeWholeFile(at("new"), "new content");
    writeWholeFile(at("old"), "old content");
    std::error_code error;
    files::rename(at("new"), at("old"), error);
    EXPECT_FALSE(error);
    EXPECT_EQ(readFile(at("old")), "new content");
    EXPECT_FALSE(files::exists(at("new")));

    // The first rename used up the source, so this one has nothing to move. It must fail without
    // having touched the target first.
    files::rename(at("new"), at("old"), error);
    EXPECT_TRUE(error);
    EXPECT_EQ(readFile(at("old")), "new content");
}

TEST_F(FileSystemTest, RemovesFilesAndWholeTrees) {
    writeWholeFile(at("file"), "x");
    std::error_code error;
    EXPECT_TRUE(files::remove(at("file"), error));
    EXPECT_FALSE(files::remove(at("file"), error));
    EXPECT_FALSE(error) << "removing what is not there is no failure";

    files::createDirectories(at("tree/inner/deeper"));
    writeWholeFile(at("tree/inner/deeper/leaf"), "x");
    writeWholeFile(at("tree/top"), "x");
    files::removeAll(at("tree"));
    EXPECT_FALSE(files::exists(at("tree")));
    // A tree that is already gone counts as removed, so cleaning up twice is harmless.
    EXPECT_NO_THROW(files::removeAll(at("tree")));
}

TEST_F(FileSystemTest, ListsTheNamesAFolderHolds) {
    // The name holds a two-byte and a four-byte UTF-8 sequence. The second lies beyond the range
    // of one UTF-16 unit, so it also tests surrogate pairs where paths are wide.
    const std::string unicodeName = "Zo\xC3\xAB \xF0\x9F\x8C\x9E.wav";
    writeWholeFile(at(unicodeName), "x");
    writeWholeFile(at("plain.mp3"), "x");
    files::createDirectories(at("folder"));

    std::vector<std::string> names;
    for (const Path& name : files::namesIn(Path(folder.path()))) names.push_back(pathText(name));
    // Folders are listed in no promised order. Sorting by bytes puts "Z" before the lower-case
    // names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{unicodeName, "folder", "plain.mp3"}));
    EXPECT_TRUE(files::namesIn(at("folder")).empty());
    EXPECT_THROW(files::namesIn(at("missing")), std::system_error);
}

TEST_F(FileSystemTest, KnowsOneFileUnderTwoSpellings) {
    files::createDirectories(at("sub"));
    writeWholeFile(at("x"), "x");
    writeWholeFile(at("y"), "y");
    // "sub" has to exist, because resolving "sub/.." on disk walks through it.
    EXPECT_TRUE(files::equivalent(at("x"), at("sub/../x")));
    EXPECT_FALSE(files::equivalent(at("x"), at("y")));
}

TEST_F(FileSystemTest, MakesARelativePathAbsolute) {
    const Path absolute = files::absolute(Path("relative-name"));
    EXPECT_TRUE(absolute.is_absolute());
    EXPECT_EQ(pathText(absolute.filename()), "relative-name");
    EXPECT_EQ(files::absolute(at("x")), at("x"));
}

}  // namespace
}  // namespace lumivo
