// The installer script and what applyAndRestart() leaves for it.
#include <gtest/gtest.h>

#include "core/path_text.h"
#include "core/services/installer_script.h"
#include "core/services/release_files.h"
#include "support/applier_fixture.h"
#include "support/file_bytes.h"

namespace lumivo::testing {
namespace {

using Names = std::vector<std::string>;

TEST(InstallerScript, GoldenText) {
    const std::string script = installerScriptText({
        "C:\\Users\\Zoe\\Apps\\Lumivo",
        "C:\\Users\\Zoe\\AppData\\Local\\Temp\\LumivoUpdate\\staged",
        "C:\\Users\\Zoe\\Apps\\Lumivo\\Lumivo.exe",
        {},
    });
    EXPECT_EQ(script,
              "@echo off\n"
              "setlocal EnableExtensions\n"
              "set \"TARGET=C:\\Users\\Zoe\\Apps\\Lumivo\"\n"
              "set \"SOURCE=C:\\Users\\Zoe\\AppData\\Local\\Temp\\LumivoUpdate\\staged\"\n"
              "set \"EXE=C:\\Users\\Zoe\\Apps\\Lumivo\\Lumivo.exe\"\n"
              ":wait\n"
              "tasklist /FI \"IMAGENAME eq Lumivo.exe\" 2>NUL | find /I /C \"Lumivo.exe\">NUL\n"
              "if not errorlevel 1 (\n"
              "  timeout /t 1 /nobreak >nul\n"
              "  goto wait\n"
              ")\n"
              "robocopy \"%SOURCE%\" \"%TARGET%\" /E /NFL /NDL /NJH /NJS /nc /ns /np >nul\n"
              "if exist \"%EXE%\" start \"\" \"%EXE%\"\n"
              "endlocal\n"
              "del \"%~f0\"\n");
}

TEST(InstallerScript, PercentSignsStayLiteralAndObsoleteFilesGoBeforeTheCopy) {
    const std::string script = installerScriptText({
        "D:\\100% sure\\%PATH%",
        "D:\\Temp\\LumivoUpdate\\staged",
        "D:\\100% sure\\%PATH%\\Lumivo.exe",
        {{"old.dll", "plugins/50%/x.so"}, {"plugins/50%", "plugins"}},
    });
    EXPECT_EQ(script,
              "@echo off\n"
              "setlocal EnableExtensions\n"
              "set \"TARGET=D:\\100%% sure\\%%PATH%%\"\n"
              "set \"SOURCE=D:\\Temp\\LumivoUpdate\\staged\"\n"
              "set \"EXE=D:\\100%% sure\\%%PATH%%\\Lumivo.exe\"\n"
              ":wait\n"
              "tasklist /FI \"IMAGENAME eq Lumivo.exe\" 2>NUL | find /I /C \"Lumivo.exe\">NUL\n"
              "if not errorlevel 1 (\n"
              "  timeout /t 1 /nobreak >nul\n"
              "  goto wait\n"
              ")\n"
              "del /f /q \"%TARGET%\\old.dll\" 2>nul\n"
              "del /f /q \"%TARGET%\\plugins\\50%%\\x.so\" 2>nul\n"
              "rd \"%TARGET%\\plugins\\50%%\" 2>nul\n"
              "rd \"%TARGET%\\plugins\" 2>nul\n"
              "robocopy \"%SOURCE%\" \"%TARGET%\" /E /NFL /NDL /NJH /NJS /nc /ns /np >nul\n"
              "if exist \"%EXE%\" start \"\" \"%EXE%\"\n"
              "endlocal\n"
              "del \"%~f0\"\n");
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

    // The script for this test's folders (whose names hold no percent sign), with the lines
    // that remove obsolete files.
    std::string expectedScript(const std::string& removals) const {
        EXPECT_EQ(pathText(root.path()).find('%'), std::string::npos);
        const std::string head =
            "@echo off\n"
            "setlocal EnableExtensions\n";
        const std::string paths = "set \"TARGET=" + pathText(installDir) + "\"\n" +
                                  "set \"SOURCE=" + pathText(stagingDir()) + "\"\n" +
                                  "set \"EXE=" + pathText(installDir / "Lumivo.exe") + "\"\n";
        const std::string wait =
            ":wait\n"
            "tasklist /FI \"IMAGENAME eq Lumivo.exe\" 2>NUL | find /I /C \"Lumivo.exe\">NUL\n"
            "if not errorlevel 1 (\n"
            "  timeout /t 1 /nobreak >nul\n"
            "  goto wait\n"
            ")\n";
        const std::string install =
            "robocopy \"%SOURCE%\" \"%TARGET%\" /E /NFL /NDL /NJH /NJS /nc /ns /np >nul\n"
            "if exist \"%EXE%\" start \"\" \"%EXE%\"\n"
            "endlocal\n"
            "del \"%~f0\"\n";
        return head + paths + wait + removals + install;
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
              expectedScript("del /f /q \"%TARGET%\\old.dll\" 2>nul\n"
                             "del /f /q \"%TARGET%\\plugins\\old.so\" 2>nul\n"
                             "rd \"%TARGET%\\plugins\" 2>nul\n"));
    EXPECT_EQ(readBytes(stagingDir() / "lumivo-release-files.txt"), "Lumivo.exe\ndata/app.so\n");
    EXPECT_EQ(launcher.starts,
              (std::vector<RecordingLauncher::Start>{{"cmd.exe", {"/c", pathText(scriptFile())}}}));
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
    EXPECT_EQ(readBytes(scriptFile()), expectedScript("del /f /q \"%TARGET%\\old.dll\" 2>nul\n"));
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
              expectedScript("del /f /q \"%TARGET%\\50%%\\new.txt\" 2>nul\n"
                             "rd \"%TARGET%\\50%%\" 2>nul\n"));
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
