// The installer script and what applyAndRestart() leaves for it.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/path_text.h"
#include "core/services/installer_script.h"
#include "core/services/release_files.h"
#include "core/utf8_path.h"
#include "support/applier_fixture.h"
#include "support/file_bytes.h"

namespace lumivo::testing {
namespace {

using Names = std::vector<std::string>;

// The script's text before the lines that remove obsolete files, for the Lumivo it waits for.
std::string scriptHead(std::uint32_t lumivoProcessId) {
    const std::string id = std::to_string(lumivoProcessId);
    return "@echo off\n"
           "setlocal EnableExtensions EnableDelayedExpansion\n"
           "set \"TARGET=!LUMIVO_TARGET!\"\n"
           "set \"SOURCE=!LUMIVO_SOURCE!\"\n"
           "set \"EXE=!LUMIVO_EXE!\"\n"
           "set \"SYSTEM=!LUMIVO_SYSTEM!\"\n"
           "set /a WAITED=0\n"
           ":wait\n"
           "\"%SYSTEM%\\tasklist.exe\" /FI \"PID eq " +
           id +
           "\" /NH 2>NUL | \"%SYSTEM%\\find.exe\" \"Lumivo.exe\" >NUL\n"
           "if not errorlevel 1 if !WAITED! lss 60 (\n"
           "  set /a WAITED+=1\n"
           "  \"%SYSTEM%\\timeout.exe\" /t 1 /nobreak >nul\n"
           "  goto wait\n"
           ")\n"
           "if not exist \"!SOURCE!\\Lumivo.exe\" goto launch\n";
}
const std::string kScriptTail =
    "\"%SYSTEM%\\robocopy.exe\" \"!SOURCE!\" \"!TARGET!\" /E /NFL /NDL /NJH /NJS /nc /ns /np >nul\n"
    ":launch\n"
    "if exist \"!EXE!\" start \"\" \"!EXE!\"\n"
    "endlocal\n"
    "del \"%~nx0\"\n";

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The folders never appear in the text, so that any name works; names of obsolete files do, with
// % doubled, and only when they hold nothing the script cannot spell: ASCII alone, and neither
// the ! nor the ^ of delayed expansion.
TEST(InstallerScript, TextIsAsciiWithTheRemovalsOfNamesItCanSpell) {
    const struct {
        ReleaseRemovals removals;
        std::string lines;
    } cases[] = {
        {{}, ""},
        {{{"old.dll", "plugins/50%/x.so", "plugins/%OS%.txt"}, {"plugins/50%", "plugins"}},
         "del /f /q \"!TARGET!\\old.dll\" 2>nul\n"
         "del /f /q \"!TARGET!\\plugins\\50%%\\x.so\" 2>nul\n"
         "del /f /q \"!TARGET!\\plugins\\%%OS%%.txt\" 2>nul\n"
         "rd \"!TARGET!\\plugins\\50%%\" 2>nul\n"
         "rd \"!TARGET!\\plugins\" 2>nul\n"},
        {{{"caf\xc3\xa9.txt", "old.dll", "\xe6\x97\xa5\xe6\x9c\xac/x.so", "wow!.txt", "a^b.txt"},
          {"\xe6\x97\xa5\xe6\x9c\xac"}},
         "del /f /q \"!TARGET!\\old.dll\" 2>nul\n"},
    };
    for (const auto& c : cases) {
        const std::string script = installerScriptText(c.removals, 4242);
        EXPECT_EQ(script, scriptHead(4242) + c.lines + kScriptTail);
        EXPECT_TRUE(isAscii(script));
    }
}

// The script waits for one process, by its id, so that a Lumivo.exe of another session never
// holds the update; for a minute at most, so that a Lumivo that hangs as it ends does not either.
TEST(InstallerScript, WaitsForTheLumivoOfTheProcessIdItIsGiven) {
    for (const std::uint32_t id : {1u, 4242u, 4294967295u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(installerScriptText({}, id), scriptHead(id) + kScriptTail);
    }
}

TEST(InstallerScript, FoldersReachTheScriptUnchangedThroughItsEnvironment) {
    const std::string target = "C:\\Users\\Jos\xc3\xa9\\100% \xe6\x97\xa5\xe6\x9c\xac %OS%";
    const std::string source = "C:\\Users\\M\xc3\xbcller\\Temp\\LumivoUpdate\\staged";
    EXPECT_EQ(installerScriptEnvironment({utf8Path(target), utf8Path(source),
                                          utf8Path(target + "\\Lumivo.exe"),
                                          utf8Path("C:\\Windows\\system32")}),
              (std::vector<std::pair<std::string, std::string>>{
                  {"LUMIVO_TARGET", target},
                  {"LUMIVO_SOURCE", source},
                  {"LUMIVO_EXE", target + "\\Lumivo.exe"},
                  {"LUMIVO_SYSTEM", "C:\\Windows\\system32"},
              }));
}

class UpdateInstallTest : public ApplierFixture {
protected:
    UpdateInstallTest() {
        std::filesystem::create_directories(stagingDir() / "data");
        writeBytes(stagingDir() / "Lumivo.exe", "MZ new");
        writeBytes(stagingDir() / "data" / "app.so", "new");
    }

    void givenInstalled(const std::string& name, const std::string& content = "old") {
        const auto file = installDir / std::filesystem::path(name);
        std::filesystem::create_directories(file.parent_path());
        writeBytes(file, content);
    }

    std::filesystem::path scriptFile() const { return workDir / "apply_update.bat"; }

    std::string expectedScript(const std::string& removals) const {
        return scriptHead(RecordingLauncher::kProcessId) + removals + kScriptTail;
    }

    // cmd.exe of the system folder, run in the work folder with the folders in its environment.
    DetachedProgram expectedStart() const {
        const auto system = RecordingLauncher::kSystemFolder;
        return {system / "cmd.exe",
                {"/d", "/c", ".\\apply_update.bat"},
                workDir,
                {{"LUMIVO_TARGET", pathText(installDir)},
                 {"LUMIVO_SOURCE", pathText(stagingDir())},
                 {"LUMIVO_EXE", pathText(installDir / "Lumivo.exe")},
                 {"LUMIVO_SYSTEM", pathText(system)}}};
    }
};

// Lumivo.exe in a shared folder: the user's own files there, even inside a folder of the
// release, are never named by the script; only files the installed release listed go.
TEST_F(UpdateInstallTest, OnlyFilesOfTheInstalledReleaseAreRemoved) {
    givenInstalled("Lumivo.exe");
    givenInstalled("old.dll");
    givenInstalled("plugins/old.so");
    givenInstalled("plugins/mine.txt", "the user's");
    givenInstalled("notes.docx", "the user's");
    givenInstalled("lumivo-release-files.txt", "Lumivo.exe\nold.dll\nplugins/old.so\n");
    const Names before = namesBelow(installDir);

    applier->applyAndRestart();

    EXPECT_EQ(readBytes(scriptFile()),
              expectedScript("del /f /q \"!TARGET!\\old.dll\" 2>nul\n"
                             "del /f /q \"!TARGET!\\plugins\\old.so\" 2>nul\n"
                             "rd \"!TARGET!\\plugins\" 2>nul\n"));
    EXPECT_EQ(readBytes(stagingDir() / "lumivo-release-files.txt"), "Lumivo.exe\ndata/app.so\n");
    EXPECT_EQ(launcher.starts, std::vector<DetachedProgram>{expectedStart()});
    EXPECT_EQ(namesBelow(installDir), before) << "the script does the installing";
    EXPECT_EQ(readBytes(installDir / "notes.docx"), "the user's");
}

TEST_F(UpdateInstallTest, WithoutAListNothingIsRemoved) {
    givenInstalled("Lumivo.exe");
    givenInstalled("old.dll");
    givenInstalled("notes.docx");
    applier->applyAndRestart();
    EXPECT_EQ(readBytes(scriptFile()), expectedScript(""));
    EXPECT_EQ(readBytes(stagingDir() / "lumivo-release-files.txt"), "Lumivo.exe\ndata/app.so\n");
}

// The list lives in a folder the user can write to: nothing in it can point the script at a file
// outside the installation, at a folder, or at more than one file.
TEST_F(UpdateInstallTest, ListedNamesThatCannotBeReleaseFilesAreIgnored) {
    writeBytes(root.path() / "outside.txt", "not ours");
    givenInstalled("Lumivo.exe");
    givenInstalled("old.dll");
    givenInstalled("folder/inside.txt");
    givenInstalled("notes.docx");
    givenInstalled("lumivo-release-files.txt",
                   "../outside.txt\n"
                   "..\\outside.txt\n"
                   "/etc/passwd\n"
                   "C:/Windows/win.ini\n"
                   "*\n"
                   "*.docx\n"
                   "folder\n"
                   "folder/../notes.docx\n"
                   "./notes.docx\n"
                   "notes.docx:stream\n"
                   "\n"
                   "LUMIVO.EXE\n"
                   "Data/App.so\n"
                   "gone.dll\n"
                   "old.dll\r\n"
                   "old.dll\n");
    applier->applyAndRestart();
    EXPECT_EQ(readBytes(scriptFile()), expectedScript("del /f /q \"!TARGET!\\old.dll\" 2>nul\n"));
}

TEST_F(UpdateInstallTest, TheListIsReadAsItWasWritten) {
    std::filesystem::create_directories(stagingDir() / "50%");
    writeBytes(stagingDir() / "50%" / "new.txt", "x");
    applier->applyAndRestart();
    const std::string list = readBytes(stagingDir() / "lumivo-release-files.txt");
    EXPECT_EQ(list, "50%/new.txt\nLumivo.exe\ndata/app.so\n");

    // The next update finds it in the installation, with a release that dropped the folder.
    std::filesystem::remove_all(stagingDir() / "50%");
    givenInstalled("lumivo-release-files.txt", list);
    givenInstalled("50%/new.txt");
    applier->applyAndRestart();
    EXPECT_EQ(readBytes(scriptFile()),
              expectedScript("del /f /q \"!TARGET!\\50%%\\new.txt\" 2>nul\n"
                             "rd \"!TARGET!\\50%%\" 2>nul\n"));
}

TEST_F(UpdateInstallTest, WritingTheScriptReplacesAnEarlierOne) {
    writeBytes(scriptFile(), std::string(100000, 'x'));
    applier->applyAndRestart();
    EXPECT_EQ(readBytes(scriptFile()), expectedScript(""));
}

TEST_F(UpdateInstallTest, AScriptThatCannotBeStartedIsAnError) {
    launcher.refuse = true;
    EXPECT_THROW(applier->applyAndRestart(), std::runtime_error);
}

}  // namespace
}  // namespace lumivo::testing
