/*
 * Checks how Path splits, joins and classifies paths, comparing each result as text through
 * pathText(). Cases that depend on drive letters, shares or the backslash are compiled per
 * platform, since the same text means different things there.
 */
#include "core/path.h"

#include <gtest/gtest.h>

#include <string>

#include "core/path_text.h"

namespace lumivo {
namespace {

// Built in the path's own character type and then converted, so the join cases below can expect
// the separator of whichever platform they run on.
const std::string kSeparator = pathText(Path(Path::string_type(1, Path::preferred_separator)));

// The extension starts at the last point only, so b.tar.gz gives .gz. The root is its own parent:
// a loop that walks upwards must stop there.
TEST(PathTest, SplitsIntoParentNameAndExtension) {
    const struct {
        std::string path;
        std::string filename;
        std::string parent;
        std::string extension;
    } cases[] = {
        {"a/b.txt", "b.txt", "a", ".txt"},
        {"a//b.tar.gz", "b.tar.gz", "a", ".gz"},
        {"a/b/", "", "a/b", ""},  // the last element is the empty one after the slash
        {"b", "b", "", ""},
        {"/a", "a", "/", ""},
        {"/", "", "/", ""},
        {"", "", "", ""},
        // Names that only start with a point, or are only points, have no extension.
        {"a/.profile", ".profile", "a", ""},
        {"a/..", "..", "a", ""},
        {"a/b.", "b.", "a", "."},
#ifdef _WIN32
        {"C:\\Lumivo\\settings.json", "settings.json", "C:\\Lumivo", ".json"},
        {"C:\\Lumivo/sounds\\x.mp3", "x.mp3", "C:\\Lumivo/sounds", ".mp3"},
        {"C:\\a", "a", "C:\\", ""},
        {"C:\\", "", "C:\\", ""},
        {"C:a", "a", "C:", ""},
        {"C:", "", "C:", ""},
        {"\\\\server\\share\\x.exe", "x.exe", "\\\\server\\share", ".exe"},
#else
        {"a\\b.txt", "a\\b.txt", "", ".txt"},  // a backslash is part of a name here
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Path path(c.path);
        EXPECT_EQ(pathText(path.filename()), c.filename);
        EXPECT_EQ(pathText(path.parent_path()), c.parent);
        EXPECT_EQ(pathText(path.extension()), c.extension);
    }
}

// A separator is added only where the left side lacks one, and none goes after a bare drive: C:
// and x give C:x, because C:\x would be a different, rooted path.
TEST(PathTest, JoinsWithOneSeparatorAndLetsARootedPartReplaceWhatItMust) {
    const struct {
        std::string left;
        std::string right;
        std::string joined;
    } cases[] = {
        {"a", "b", "a" + kSeparator + "b"},
        {"a/", "b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a" + kSeparator},
        {"a", "/b", "/b"},
#ifdef _WIN32
        {"C:\\Lumivo", "sounds\\x.mp3", "C:\\Lumivo\\sounds\\x.mp3"},
        {"C:\\x", "\\y", "C:\\y"},  // the root of the same drive
        {"C:\\x", "D:\\y", "D:\\y"},
        {"C:\\x", "D:y", "D:y"},
        {"C:", "x", "C:x"},
        {"\\\\server\\share", "x", "\\\\server\\share\\x"},
#else
        {"/a", "/b", "/b"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + " / " + c.right);
        EXPECT_EQ(pathText(Path(c.left) / Path(c.right)), c.joined);
    }
}

// On Windows a path needs both a drive or share and a root: C:a lacks the root, \a the drive.
TEST(PathTest, KnowsWhichPathsAreAbsolute) {
    const struct {
        std::string path;
        bool absolute;
    } cases[] = {
        {"a/b", false},
        {"", false},
#ifdef _WIN32
        {"C:\\a", true},
        {"C:/a", true},
        {"C:a", false},
        {"\\a", false},  // the current drive's root
        {"\\\\server\\share", true},
#else
        {"/a", true},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Path(c.path).is_absolute(), c.absolute);
    }
}

TEST(PathTest, KeepsUtf8NamesWhole) {
    // A two-byte and a four-byte UTF-8 sequence, which must survive the conversion both ways; in
    // UTF-16 the second takes a surrogate pair.
    const std::string name = "Zo\xC3\xAB's \xF0\x9F\x8C\x9E.mp3";
    const Path path = Path("music") / Path(name);
    EXPECT_EQ(pathText(path.filename()), name);
    EXPECT_EQ(pathText(path.extension()), ".mp3");
}

}  // namespace
}  // namespace lumivo
