// The installer script as the update starts it, run to its end by the system's cmd.exe: folders
// whose names no code page spells, and programs planted where a search would find them first.
// (Wine's robocopy copies nothing, its find has no /C and it has no timeout.exe: the script's
// wait ends at once and what it sees shows through its removals and the program it starts.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/services/update_applier.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "win32/bcrypt_sha256.h"
#include "win32/detached_process.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/message_pump.h"
#include "win32/winhttp_client.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;
using testing::writeBytes;
namespace fs = std::filesystem;

// Generous: it only bounds a hang of cmd.exe under a loaded Wine.
constexpr auto kScriptLimit = 60s;

// The test's program that notes that it ran, in "<its path>.ran".
const fs::path& markerProgram() {
    static const fs::path program = win32::executablePath().parent_path() / "marker_program.exe";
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

// Starts programs for real, keeping the script that was written for cmd.exe to run.
class ScriptKeepingLauncher final : public ProcessLauncher {
public:
    fs::path systemFolder() const override { return _real.systemFolder(); }
    void startDetached(const DetachedProgram& start) override {
        script = readBytes(start.workingFolder / UpdateApplier::kInstallerScriptName);
        _real.startDetached(start);
    }

    std::string script;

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
    void install() {
        UpdateApplier applier(http, loop, sha256, launcher, installDir, workDir);
        applier.applyAndRestart();
        ASSERT_TRUE(win32::testing::pumpUntil(
            [&] { return !fs::exists(workDir / UpdateApplier::kInstallerScriptName); },
            kScriptLimit))
            << "the script did not run to its end";
    }

    bool started() const { return fs::exists(markerOf(installDir / "Lumivo.exe")); }

    fs::path stagingDir() const { return workDir / "staged"; }

    testing::TempFolder folder;
    fs::path installDir;
    fs::path workDir;
    win32::Dispatcher loop;
    win32::WinHttpClient http{loop};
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
    planted.push_back(
        std::make_unique<PlantedProgram>(win32::executablePath().parent_path() / "cmd.exe"));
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

}  // namespace
}  // namespace lumivo
