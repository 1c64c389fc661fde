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

#ifndef _WIN32
// A writer in a child process that writes one file, alternating two contents, one write per byte
// it reads from `go`, and reports each finished write with a byte on `done`. Parent and child
// meet only through the pipes, so where the kill lands is chosen, not left to the scheduler.
class GatedWriter {
public:
    GatedWriter(const std::filesystem::path& file, const std::string& even, const std::string& odd) {
        int go[2];
        int done[2];
        if (pipe(go) != 0 || pipe(done) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            close(go[1]);
            close(done[0]);
            char byte;
            try {
                for (long i = 0; read(go[0], &byte, 1) == 1; ++i) {
                    writeFileAtomically(file, i % 2 ? odd : even);
                    if (write(done[1], &byte, 1) != 1) _exit(1);
                }
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        close(go[0]);
        close(done[1]);
        _go = go[1];
        _done = done[0];
    }
    ~GatedWriter() {
        if (_go >= 0) close(_go);
        if (_done >= 0) close(_done);
    }
    bool started() const { return _pid > 0; }

    void startWrite() const {
        const char byte = 'w';
        ASSERT_EQ(write(_go, &byte, 1), 1);
    }
    void awaitWriteFinished() const {
        char byte;
        ASSERT_EQ(read(_done, &byte, 1), 1) << "the writer ended early";
    }
    // Kills the child and reaps it; true when it died of the kill, not on its own.
    bool kill() const {
        ::kill(_pid, SIGKILL);
        int status = 0;
        return waitpid(_pid, &status, 0) == _pid && WIFSIGNALED(status);
    }

private:
    pid_t _pid = -1;
    int _go = -1;
    int _done = -1;
};
#endif

// A writer killed at any moment leaves the file with one whole content: the last one it finished
// or the one it was writing. Half the rounds kill it between writes, where the content is known
// exactly; the other half kill it a varying time into a write.
TEST_F(AtomicFileTest, KilledWriterNeverLeavesAMixedOrTruncatedFile) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork() and SIGKILL";
#else
    const std::string even(200000, 'b');
    const std::string odd(300000, 'a');
    const auto contentOfWrite = [&](int index) -> const std::string& {
        return index % 2 ? odd : even;
    };
    writeFileAtomically(_file, odd);

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GatedWriter writer(_file, even, odd);
        ASSERT_TRUE(writer.started());
        const int finished = 1 + round % 2;
        for (int i = 0; i < finished; ++i) {
            writer.startWrite();
            writer.awaitWriteFinished();
        }
        const std::string& last = contentOfWrite(finished - 1);
        const bool midWrite = round % 4 >= 2;
        if (midWrite) {
            writer.startWrite();
            std::this_thread::sleep_for(std::chrono::microseconds(round * 397 % 5000));
        }
        ASSERT_TRUE(writer.kill()) << "the writer stopped on its own";

        const std::string content = readFile(_file);
        if (midWrite) {
            ASSERT_TRUE(content == last || content == contentOfWrite(finished))
                << content.size() << " bytes";
        } else {
            ASSERT_EQ(content.size(), last.size());
            ASSERT_TRUE(content == last);
        }
    }
#endif
}

}  // namespace
}  // namespace lumivo
