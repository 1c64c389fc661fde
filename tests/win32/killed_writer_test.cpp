// A writer of the settings or the history file killed with TerminateProcess at any moment leaves
// the file with one of its two whole contents, never a mix or a truncated file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "killed_writer_contents.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "win32/executable_path.h"
#include "win32/unique_handle.h"

namespace lumivo::testing {
namespace {

constexpr UINT kKilled = 0xDEAD;  // the exit code that TerminateProcess gives
constexpr int kRounds = 40;
constexpr DWORD kPatience = 20000;  // ms

// killed_writer.exe, started with this process's environment, writing one whole content each time
// it is told to; killed at the latest when this goes, so that a failed test leaves no writer
// behind.
class WriterProcess {
public:
    explicit WriterProcess(const wchar_t* file) {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        _go.reset(CreateEventW(&inheritable, FALSE, FALSE, nullptr));
        _done.reset(CreateEventW(&inheritable, FALSE, FALSE, nullptr));
        if (!_go || !_done) throw std::runtime_error("Cannot create the writer's events");
        const auto writer = win32::executablePath().parent_path() / "killed_writer.exe";
        std::wstring commandLine = L"\"" + writer.native() + L"\" " + file + L" " +
                                   handleText(_go.get()) + L" " + handleText(_done.get());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &info)) {
            throw std::runtime_error("Cannot start killed_writer.exe");
        }
        _process.reset(info.hProcess);
        _thread.reset(info.hThread);
    }
    ~WriterProcess() { kill(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    void startWrite() const { SetEvent(_go.get()); }

    // Whether the write just started is whole; false when the writer ended instead.
    bool awaitWriteFinished() const {
        const HANDLE either[] = {_done.get(), _process.get()};
        return WaitForMultipleObjects(2, either, FALSE, kPatience) == WAIT_OBJECT_0;
    }

    // Kills the writer and waits for its end; its exit code tells whether it was still running.
    DWORD kill() const {
        TerminateProcess(_process.get(), kKilled);
        WaitForSingleObject(_process.get(), kPatience);
        DWORD code = 0;
        GetExitCodeProcess(_process.get(), &code);
        return code;
    }

private:
    static std::wstring handleText(HANDLE handle) {
        return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
    }

    win32::UniqueHandle _go;
    win32::UniqueHandle _done;
    win32::UniqueHandle _process;
    win32::UniqueHandle _thread;
};

// Which of the writer's two contents the file holds: 0 or 1, or -1 for anything else.
int settingsContentOf(const std::filesystem::path& file) {
    try {
        const AppSettings read =
            AppSettings::fromJson(nlohmann::ordered_json::parse(readBytes(file)));
        for (const int which : {0, 1}) {
            if (read == killedWriterSettings(which)) return which;
        }
    } catch (const std::exception&) {
    }
    return -1;
}

int historyContentOf(const std::filesystem::path& file) {
    try {
        const auto history = nlohmann::ordered_json::parse(readBytes(file));
        std::vector<std::int64_t> minutes;
        for (const auto& record : history.at("sessions")) {
            minutes.push_back(SessionRecord::fromJson(record).minutes);
        }
        for (const int which : {0, 1}) {
            if (minutes == killedWriterMinutes(which)) return which;
        }
    } catch (const std::exception&) {
    }
    return -1;
}

struct WrittenFile {
    const char* label;
    const char* name;
    const wchar_t* writerArgument;
    int (*contentOf)(const std::filesystem::path& file);

    friend void PrintTo(const WrittenFile& file, std::ostream* out) { *out << file.name; }
};

class KilledWriterTest : public ::testing::TestWithParam<WrittenFile> {
protected:
    // What writes that were cut short left beside the file: their temporary files.
    std::size_t temporaryFilesBeside(const std::filesystem::path& file) const {
        std::size_t count = 0;
        const std::string prefix = file.filename().string() + ".tmp-";
        for (const auto& item : std::filesystem::directory_iterator(file.parent_path())) {
            if (item.path().filename().string().starts_with(prefix)) ++count;
        }
        return count;
    }

    TempProfile _profile;
};

// Half the rounds kill the writer between writes, where the file must hold exactly the last one
// it finished; the other half kill it a different moment into a write, where it must hold one of
// the two whole contents.
TEST_P(KilledWriterTest, LeavesOneOfTheTwoWholeContentsWhereverItIsKilled) {
    const std::filesystem::path file = _profile.dataDir() / GetParam().name;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriterProcess writer(GetParam().writerArgument);
        const int finished = 1 + round % 2;
        for (int i = 0; i < finished; ++i) {
            writer.startWrite();
            ASSERT_TRUE(writer.awaitWriteFinished()) << "the writer ended early";
        }
        const bool midWrite = round % 4 >= 2;
        if (midWrite) {
            writer.startWrite();
            Sleep(static_cast<DWORD>(round * 7 % 23));
        }
        ASSERT_EQ(writer.kill(), kKilled) << "the writer stopped on its own";

        const int which = GetParam().contentOf(file);
        ASSERT_NE(which, -1) << readBytes(file).size() << " bytes that are neither content";
        if (!midWrite) {
            EXPECT_EQ(which, (finished - 1) % 2);
        }
    }
    // Nothing ever reads them; a kill can leave one, a completed write none.
    const std::size_t leftovers = temporaryFilesBeside(file);
    EXPECT_LE(leftovers, static_cast<std::size_t>(kRounds));
    RecordProperty("leftover_temporary_files", static_cast<int>(leftovers));
    std::printf("%zu temporary files left beside %s by %d kills\n", leftovers, GetParam().name,
                kRounds);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, KilledWriterTest,
    ::testing::Values(WrittenFile{"Settings", "settings.json", L"settings", settingsContentOf},
                      WrittenFile{"History", "analytics.json", L"history", historyContentOf}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace lumivo::testing
