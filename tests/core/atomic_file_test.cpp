#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "core/path_text.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace lumivo {
namespace {

using namespace std::string_literals;
using testing::readBytes;
using testing::writeBytes;

class AtomicFileTest : public ::testing::Test {
protected:
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_folder.path())) {
            names.push_back(pathText(entry.path().filename()));
        }
        return names;
    }

    // Runs `attempt`, which must throw a std::system_error whose text names `file`.
    template <class Attempt>
    void expectFailureNaming(const std::filesystem::path& file, Attempt attempt) {
        try {
            attempt();
            ADD_FAILURE() << "no error for " << pathText(file);
        } catch (const std::system_error& e) {
            EXPECT_NE(std::string(e.what()).find(pathText(file)), std::string::npos) << e.what();
            EXPECT_TRUE(e.code());
        }
    }

    testing::TempFolder _folder;
    const std::filesystem::path _file = _folder.path() / "settings.json";
};

TEST_F(AtomicFileTest, WritesTheBytesExactly) {
    const std::string bytes = "line\nwindows line\r\nzero \0 byte \xff\xfe end"s;
    writeFileAtomically(_file, bytes);
    EXPECT_EQ(readBytes(_file), bytes);
    EXPECT_EQ(readFile(_file), bytes);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.json"});
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWhole) {
    writeBytes(_file, std::string(100000, 'o'));
    writeFileAtomically(_file, "short");
    EXPECT_EQ(readFile(_file), "short");

    writeFileAtomically(_file, "");
    EXPECT_EQ(readFile(_file), "");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.json"});
}

TEST_F(AtomicFileTest, HandlesNamesOutsideAscii) {
    const auto file = _folder.path() / u8"Zo\u00eb \u2615 \u65e5\u672c.json";
    writeFileAtomically(file, "caf\xc3\xa9");
    EXPECT_EQ(readFile(file), "caf\xc3\xa9");
}

TEST_F(AtomicFileTest, MissingFileCannotBeReadAndIsNamed) {
    expectFailureNaming(_file, [&] { readFile(_file); });
}

TEST_F(AtomicFileTest, MissingFolderCannotBeWrittenAndIsNamed) {
    const auto file = _folder.path() / "gone" / "settings.json";
    expectFailureNaming(file, [&] { writeFileAtomically(file, "x"); });
    EXPECT_TRUE(namesInFolder().empty());
}

// The rename is the step that fails here: the temporary file was written and must go again.
TEST_F(AtomicFileTest, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
    std::filesystem::create_directories(_file / "inside");
    expectFailureNaming(_file, [&] { writeFileAtomically(_file, "new content"); });
    EXPECT_TRUE(std::filesystem::is_directory(_file / "inside"));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.json"});
}

// A write that fails half-way (the file-size limit stands in for a full disk) leaves the old
// content and no temporary file. Run in a child so the limit stays there.
TEST_F(AtomicFileTest, WriteFailingHalfWayLeavesTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork() and a file-size limit";
#else
    writeBytes(_file, "old content");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomically(_file, std::string(1 << 20, 'n'));
        } catch (const std::system_error& e) {
            const bool named = std::string(e.what()).find(pathText(_file)) != std::string::npos;
            _exit(named ? 0 : 2);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the write succeeded, 2: the error did not name the file";
    EXPECT_EQ(readBytes(_file), "old content");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"settings.json"});
#endif
}

// A writer killed at any moment leaves the file with one of the two whole contents.
TEST_F(AtomicFileTest, KilledWriterNeverLeavesAMixedOrTruncatedFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork() and SIGKILL";
#else
    const std::string first(300000, 'a');
    const std::string second(200000, 'b');
    writeFileAtomically(_file, first);

    bool sawFirst = false;
    bool sawSecond = false;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            try {
                for (long i = 0;; ++i) writeFileAtomically(_file, i % 2 ? first : second);
            } catch (...) {
                _exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250 + round * 397 % 5000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own in round " << round;

        const std::string content = readFile(_file);
        ASSERT_TRUE(content == first || content == second)
            << "round " << round << ": " << content.size() << " bytes";
        (content == first ? sawFirst : sawSecond) = true;
    }
    // Writes did complete between the kills, so the kills hit every stage of a write.
    EXPECT_TRUE(sawFirst && sawSecond);
#endif
}

}  // namespace
}  // namespace lumivo
