// The installer script as the update starts it, run to its end by the system's cmd.exe: folders
// whose names no code page spells, programs planted where a search would find them first, and
// the wait for the Lumivo that started it. (Wine's robocopy copies nothing, its tasklist lists
// nothing and it has no timeout.exe: what the script sees shows through its removals and the
// program it starts, and its wait through stand-ins for the two missing tools.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/update_applier.h"
#include "support/file_bytes.h"
#include "support/program_http_client.h"
#include "support/temp_profile.h"
#include "win32/bcrypt_sha256.h"
#include "win32/detached_process.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

// Generous: it only bounds a hang of cmd.exe under a loaded Wine.
constexpr auto kScriptLimit = 60s;
// The same for a script that waits all its rounds for a Lumivo that does not end: each round
// starts three programs, which takes Wine about a third of a second.
constexpr auto kWaitingScriptLimit = 180s;

// The test's program that notes that it ran, in "<its path>.ran".
const fs::path& markerProgram() {
    static const fs::path program =
        (win32::executablePath().parent_path() / "marker_program.exe").native();
    return program;
}

fs::path markerOf(fs::path program) { return program += ".ran"; }

// Places the marker program under `program`'s name and takes it away again.
class PlantedProgram {
public:
    explicit PlantedProgram(fs::path program) : _program(std::move(program)) {
        fs::copy_file(markerProgram(), _program, fs::copy_options::overwrite_existing);
    }
    ~PlantedProgram() {
        std::error_code ignored;
        fs::remove(_program, ignored);
        fs::remove(markerOf(_program), ignored);
    }
    PlantedProgram(const PlantedProgram&) = delete;
    PlantedProgram& operator=(const PlantedProgram&) = delete;

    bool ran() const { return fs::exists(markerOf(_program)); }
    const fs::path& path() const { return _program; }

private:
    fs::path _program;
};

// This process's current folder for the scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const fs::path& folder) : _previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedCurrentFolder() {
        std::error_code ignored;
        fs::current_path(_previous, ignored);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

private:
    fs::path _previous;
};

// A program that runs until it is ended, as Lumivo.exe in a folder of its own.
class RunningLumivo {
public:
    explicit RunningLumivo(const fs::path& folder) {
        fs::create_directories(folder);
        const fs::path program = folder / "Lumivo.exe";
        const std::string built = RUNNING_PROGRAM_PATH;
        fs::copy_file(built.front() == '/' ? fs::path("Z:" + built) : fs::path(built), program);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &started)) {
            _process.reset(started.hProcess);
            win32::UniqueHandle thread(started.hThread);
            _id = started.dwProcessId;
        }
    }
    ~RunningLumivo() { end(); }
    RunningLumivo(const RunningLumivo&) = delete;
    RunningLumivo& operator=(const RunningLumivo&) = delete;

    DWORD id() const { return _id; }
    bool running() const {
        return _process.get() && WaitForSingleObject(_process.get(), 0) == WAIT_TIMEOUT;
    }
    void end() {
        if (!running()) return;
        TerminateProcess(_process.get(), 0);
        WaitForSingleObject(_process.get(), INFINITE);
    }

private:
    win32::UniqueHandle _process;
    DWORD _id = 0;
};

// The script's tools in a folder of their own: Wine's cmd.exe, find.exe and robocopy.exe, and
// stand-ins for the tasklist.exe that Wine only stubs and the timeout.exe it lacks. The
// stand-in timeout returns at once and notes that the script waited.
class ToolsWithStandIns {
public:
    explicit ToolsWithStandIns(const fs::path& folder) : _folder(folder) {
        fs::create_directories(folder);
        const fs::path system = win32::DetachedProcessLauncher().systemFolder().native();
        for (const char* tool : {"cmd.exe", "find.exe", "robocopy.exe"}) {
            fs::copy_file(system / tool, folder / tool);
        }
        const fs::path ours = win32::executablePath().parent_path().native();
        fs::copy_file(ours / "tasklist_stand_in.exe", folder / "tasklist.exe");
        fs::copy_file(markerProgram(), folder / "timeout.exe");
    }

    const fs::path& folder() const { return _folder; }
    bool waited() const { return fs::exists(markerOf(_folder / "timeout.exe")); }

private:
    fs::path _folder;
};

// Starts programs for real, keeping the script that was written for cmd.exe to run. A test may
// name the system folder and the process the script waits for.
class ScriptKeepingLauncher final : public ProcessLauncher {
public:
    Path systemFolder() const override { return system ? *system : _real.systemFolder(); }
    std::uint32_t ownProcessId() const override {
        return processId ? *processId : _real.ownProcessId();
    }
    void startDetached(const DetachedProgram& start) override {
        script = readBytes((start.workingFolder / UpdateApplier::kInstallerScriptName).native());
        _real.startDetached(start);
    }

    std::string script;
    std::optional<fs::path> system;
    std::optional<std::uint32_t> processId;

private:
    win32::DetachedProcessLauncher _real;
};

class InstallerRunTest : public ::testing::Test {
protected:
    // A release staged as downloadAndStage() leaves it, and an installed one whose list names
    // `installed`; the installed Lumivo.exe notes that it was started.
    void given(const std::vector<std::string>& staged, const std::string& installed) {
        fs::create_directories(stagingDir());
        for (const std::string& name : staged) {
            const fs::path file = stagingDir() / fs::path(std::u8string(name.begin(), name.end()));
            fs::create_directories(file.parent_path());
            if (name == "Lumivo.exe") {
                fs::copy_file(markerProgram(), file);
            } else {
                writeBytes(file, "new");
            }
        }
        fs::create_directories(installDir);
        fs::copy_file(markerProgram(), installDir / "Lumivo.exe");
        writeBytes(installDir / "lumivo-release-files.txt", installed);
    }

    // Runs applyAndRestart() and waits until the script has deleted itself, its last step.
    void install(std::chrono::milliseconds limit = kScriptLimit) {
        startScript();
        ASSERT_TRUE(win32::testing::pumpUntil([&] { return scriptEnded(); }, limit))
            << "the script did not run to its end";
    }
    void startScript() {
        UpdateApplier applier(http, loop, sha256, launcher, installDir, workDir);
        applier.applyAndRestart();
    }
    bool scriptEnded() const { return !fs::exists(workDir / UpdateApplier::kInstallerScriptName); }

    bool started() const { return fs::exists(markerOf(installDir / "Lumivo.exe")); }

    fs::path stagingDir() const { return workDir / "staged"; }

    testing::TempFolder folder;
    fs::path installDir;
    fs::path workDir;
    win32::Dispatcher loop;
    testing::ProgramHttpClient network{loop};
    HttpClient& http = network.client;
    win32::BcryptSha256Provider sha256;
    ScriptKeepingLauncher launcher;
};

// Names that the console's code page cannot spell, and % pairs that cmd would expand on a
// command line or in the script's text. The script finds the staged release (it removes the
// old release's obsolete file only then) and the installed executable (it starts it).
TEST_F(InstallerRunTest, FindsFoldersWhateverTheirNames) {
    const fs::path base = folder.path() / L"Jos\u00e9 M\u00fcller a\u00f1o \u65e5\u672c %OS% 100%";
    installDir = base / L"Lumivo \u00e9\u00fc\u00f1\u65e5\u672c %PATH%";
    workDir = base / L"Temp \u00fc\u00f1 %OS%" / "LumivoUpdate";
    const std::string cafe = "caf\xc3\xa9.txt";
    given({"Lumivo.exe", "assets/logo.png"}, "Lumivo.exe\nold.dll\n" + cafe + "\n");
    writeBytes(installDir / "old.dll", "old");
    writeBytes(installDir / fs::path(u8"caf\u00e9.txt"), "old");

    install();

    EXPECT_TRUE(win32::testing::pumpUntil([&] { return started(); }, kScriptLimit))
        << "the installed Lumivo.exe was not started";
    EXPECT_FALSE(fs::exists(installDir / "old.dll")) << "the staged release was not found";
    EXPECT_TRUE(fs::exists(installDir / fs::path(u8"caf\u00e9.txt")))
        << "a name the script cannot spell stays";
    ASSERT_FALSE(launcher.script.empty());
    EXPECT_TRUE(std::all_of(launcher.script.begin(), launcher.script.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << launcher.script;
}

// A staging folder without Lumivo.exe: nothing of the installation is removed, not even the
// executable that the release lacks, and the installed one starts again.
TEST_F(InstallerRunTest, WithoutAStagedExecutableNothingIsRemoved) {
    installDir = folder.path() / "Lumivo";
    workDir = folder.path() / "Temp" / "LumivoUpdate";
    given({"notes.txt"}, "Lumivo.exe\nold.dll\n");
    writeBytes(installDir / "old.dll", "old");

    install();

    EXPECT_TRUE(win32::testing::pumpUntil([&] { return started(); }, kScriptLimit));
    EXPECT_TRUE(fs::exists(installDir / "old.dll"));
    EXPECT_TRUE(fs::exists(installDir / "Lumivo.exe"));
}

// cmd.exe beside the program and in its current folder, and the script's tools in the current
// folders of both: none of them is the one that runs.
TEST_F(InstallerRunTest, ProgramsPlantedWhereASearchLooksFirstNeverRun) {
    installDir = folder.path() / "Lumivo";
    workDir = folder.path() / "Temp" / "LumivoUpdate";
    given({"Lumivo.exe"}, "Lumivo.exe\n");
    const fs::path ourFolder = folder.path() / "current";
    fs::create_directories(ourFolder);

    std::vector<std::unique_ptr<PlantedProgram>> planted;
    planted.push_back(std::make_unique<PlantedProgram>(
        (win32::executablePath().parent_path() / "cmd.exe").native()));
    for (const fs::path& where : {ourFolder, workDir}) {
        for (const char* tool :
             {"cmd.exe", "tasklist.exe", "find.exe", "timeout.exe", "robocopy.exe"}) {
            planted.push_back(std::make_unique<PlantedProgram>(where / tool));
        }
    }
    {
        const ScopedCurrentFolder current(ourFolder);
        install();
    }

    EXPECT_TRUE(win32::testing::pumpUntil([&] { return started(); }, kScriptLimit));
    for (const auto& program : planted) EXPECT_FALSE(program->ran()) << program->path();
}

// Another session's Lumivo.exe runs on throughout: the script waits for the Lumivo it was
// written for alone, and installs once that one has ended.
TEST_F(InstallerRunTest, WaitsForItsOwnLumivoAloneUntilItEnds) {
    installDir = folder.path() / "Lumivo";
    workDir = folder.path() / "Temp" / "LumivoUpdate";
    given({"Lumivo.exe"}, "Lumivo.exe\n");
    const ToolsWithStandIns tools(folder.path() / "tools");
    RunningLumivo other(folder.path() / "other session");
    RunningLumivo own(folder.path() / "this session");
    ASSERT_TRUE(other.running() && own.running());
    launcher.system = tools.folder();
    launcher.processId = own.id();

    startScript();

    ASSERT_TRUE(win32::testing::pumpUntil([&] { return tools.waited(); }, kScriptLimit))
        << "the script did not wait for its own Lumivo";
    EXPECT_FALSE(started()) << "the new release started while the old one ran";
    own.end();
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return scriptEnded() && started(); }, kScriptLimit))
        << "the script did not install once its Lumivo had ended";
    EXPECT_TRUE(other.running());
}

// A Lumivo that never ends holds the update for a bounded number of rounds (a minute where
// timeout.exe waits a second), and then the script installs anyway.
TEST_F(InstallerRunTest, StopsWaitingForALumivoThatDoesNotEnd) {
    installDir = folder.path() / "Lumivo";
    workDir = folder.path() / "Temp" / "LumivoUpdate";
    given({"Lumivo.exe"}, "Lumivo.exe\n");
    const ToolsWithStandIns tools(folder.path() / "tools");
    const RunningLumivo own(folder.path() / "this session");
    launcher.system = tools.folder();
    launcher.processId = own.id();

    install(kWaitingScriptLimit);

    EXPECT_TRUE(tools.waited());
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return started(); }, kScriptLimit));
    EXPECT_TRUE(own.running());
}

}  // namespace
}  // namespace lumivo
