#include "win32/detached_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/path_text.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "win32/message_pump.h"

namespace lumivo::win32 {
namespace {

using namespace std::chrono_literals;

TEST(DetachedProcess, QuotesArgumentsForTheCRuntimeAndTheCommandAfterCmdsSlashC) {
    const struct {
        std::string program;
        std::vector<std::string> arguments;
        const wchar_t* commandLine;
    } cases[] = {
        {"cmd.exe",
         {"/c", "C:\\Users\\Ann\\AppData\\Local\\Temp\\LumivoUpdate\\apply_update.bat"},
         LR"(cmd.exe /c ""C:\Users\Ann\AppData\Local\Temp\LumivoUpdate\apply_update.bat"")"},
        {"cmd.exe", {"/C", "C:\\R&D (x)\\a b.bat"}, LR"(cmd.exe /C ""C:\R&D (x)\a b.bat"")"},
        {"C:\\Program Files\\Tool\\tool.exe",
         {"plain", "with space", "say \"hi\"", "C:\\dir with space\\", ""},
         LR"("C:\Program Files\Tool\tool.exe" plain "with space" "say \"hi\"" "C:\dir with space\\" "")"},
        {"tool.exe", {"/c", "not cmd"}, LR"(tool.exe /c "not cmd")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detachedCommandLine(c.program, c.arguments), c.commandLine);
    }
}

TEST(DetachedProcess, CmdRunsAScriptWhosePathHoldsSpacesAmpersandsAndParentheses) {
    lumivo::testing::TempFolder folder;
    const std::filesystem::path scriptFolder = folder.path() / "Lumivo (Update) & more";
    std::filesystem::create_directories(scriptFolder);
    const std::filesystem::path script = scriptFolder / "apply update.bat";
    const std::filesystem::path marker = scriptFolder / "marker.txt";
    lumivo::testing::writeBytes(script, "@echo off\r\necho started>\"%~dp0marker.txt\"\r\n");

    DetachedProcessLauncher().startDetached("cmd.exe", {"/c", pathText(script)});

    // Not waited for by the launcher: the script runs on its own.
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return std::filesystem::exists(marker); }, 20s));
    EXPECT_TRUE(win32::testing::pumpUntil(
        [&] { return lumivo::testing::readBytes(marker).rfind("started", 0) == 0; }, 5s));
}

TEST(DetachedProcess, AProgramThatCannotBeFoundIsAnErrorNamingIt) {
    try {
        DetachedProcessLauncher().startDetached("no-such-program-lumivo.exe", {});
        ADD_FAILURE() << "started";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot start no-such-program-lumivo.exe (", 0),
                  0u)
            << error.what();
    }
}

}  // namespace
}  // namespace lumivo::win32
