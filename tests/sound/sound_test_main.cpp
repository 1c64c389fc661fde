// The Windows sound tests take the path of the media host stand-in as their first argument
// (relative paths are taken beside this executable).
#include <gtest/gtest.h>

#include <cstdio>

#include "sound/standin.h"
#include "win32/executable_path.h"

namespace lumivo::testing {

namespace {
std::filesystem::path standInPath;
}

const std::filesystem::path& standInProgram() { return standInPath; }

}  // namespace lumivo::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_tests <media host stand-in>\n");
        return 2;
    }
    const std::filesystem::path given(argv[1]);
    lumivo::testing::standInPath =
        given.is_absolute() ? given
                            : std::filesystem::path(
                                  (lumivo::win32::executablePath().parent_path() / given).native());
    return RUN_ALL_TESTS();
}
