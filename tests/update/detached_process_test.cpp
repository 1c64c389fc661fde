#include "win32/detached_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/path_text.h"
#include "support/file_bytes.h"
#include "support/temp_profile.h"
#include "win32/environment_block.h"
#include "win32/message_pump.h"

namespace lumivo::win32 {
namespace {

using namespace std::chrono_literals;

// Arguments get quotes only when they are empty or hold blanks or quotes, and a backslash before
// the closing quote is doubled. After cmd.exe's /c, in either case, the command is quoted even
// without blanks and put in a second pair, because cmd strips the outer one. tool.exe shows that
// /c alone does not bring this about.
TEST(DetachedProcess, QuotesArgumentsForTheCRuntimeAndTheCommandAfterCmdsSlashC) {
    const struct {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        const wchar_t* commandLine;
    } cases[] = {
        {"C:\\Windows\\system32\\cmd.exe",
         {"/d", "/c", ".\\apply_update.bat"},
         LR"(C:\Windows\system32\cmd.exe /d /c "".\apply_update.bat"")"},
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
    // %~dp0 is the script's own folder with a trailing backslash, so the marker lands beside the
    // script whatever the current folder is.
    lumivo::testing::writeBytes(script, "@echo off\r\necho started>\"%~dp0marker.txt\"\r\n");

    DetachedProcessLauncher launcher;
    launcher.startDetached({launcher.systemFolder() / "cmd.exe", {"/c", pathText(script)}, {}, {}});

    // Not waited for by the launcher: the script runs on its own.
    EXPECT_TRUE(win32::testing::pumpUntil([&] { return std::filesystem::exists(marker); }));
    // The redirection creates the file before echo writes to it, so existing is not enough: this
    // waits for the text as well.
    EXPECT_TRUE(win32::testing::pumpUntil(
        [&] { return lumivo::testing::readBytes(marker).rfind("started", 0) == 0; }));
}

// Only a full path is started: a name alone would be looked for, beginning in our own folder.
TEST(DetachedProcess, AProgramThatCannotBeStartedIsAnErrorNamingIt) {
    DetachedProcessLauncher launcher;
    const std::filesystem::path missing =
        (launcher.systemFolder() / "no-such-program-lumivo.exe").native();
    const struct {
        std::filesystem::path program;
        std::string message;
    } cases[] = {
        {missing, "Cannot start " + pathText(missing) + " ("},
        {"cmd.exe", "Not a full path: cmd.exe"},
    };
    for (const auto& c : cases) {
        try {
            launcher.startDetached({c.program, {}, {}, {}});
            ADD_FAILURE() << "started " << pathText(c.program);
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

// What the child gets: our environment with the additions in place of variables of the same
// name, whatever their case, in the order Windows keeps.
TEST(DetachedProcess, EnvironmentBlockAddsAndReplacesVariables) {
    // Set in this process in upper case, so that the lower-case addition below has to replace it
    // across the difference in case. It is removed again once the block is built.
    SetEnvironmentVariableW(L"LUMIVO_BLOCK_TEST", L"old");
    const std::wstring block = environmentBlockWith(
        {{"lumivo_block_test", "new"}, {"LUMIVO_ADDED", "Jos\xc3\xa9 %OS% \xe6\x97\xa5"}});
    SetEnvironmentVariableW(L"LUMIVO_BLOCK_TEST", nullptr);

    // Must hold before the next line, where size() - 2 would wrap round for a shorter block.
    ASSERT_GE(block.size(), 2u);
    // One zero ends the last entry, the other ends the block.
    EXPECT_EQ(block.substr(block.size() - 2), std::wstring(2, L'\0'));
    std::vector<std::wstring> entries;
    // Steps from entry to entry: in "A=1\0B=2\0\0" at goes 0, 4, 8, and the zero found at 8 ends
    // the loop.
    for (std::size_t at = 0; block[at] != L'\0'; at = block.find(L'\0', at) + 1) {
        entries.push_back(block.substr(at, block.find(L'\0', at) - at));
    }
    // Returns a count rather than yes or no, so that a variable listed twice is noticed.
    const auto has = [&](const std::wstring& entry) {
        return std::count(entries.begin(), entries.end(), entry);
    };
    EXPECT_EQ(has(L"lumivo_block_test=new"), 1);
    EXPECT_EQ(has(L"LUMIVO_BLOCK_TEST=old"), 0);
    // The additions are given as UTF-8 and must arrive as UTF-16, with %OS% left unexpanded.
    EXPECT_EQ(has(L"LUMIVO_ADDED=Jos\u00e9 %OS% \u65e5"), 1);
    // Room for the longest value Windows allows a variable, 32,767 characters, and its terminating
    // zero.
    wchar_t path[32768] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"PATH", path, 32768), 0u);
    // An inherited variable must be there once, with its value unchanged. The name is compared
    // without case, since Windows often spells it "Path".
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const std::wstring& e) {
                                return _wcsnicmp(e.c_str(), L"PATH=", 5) == 0 &&
                                       e.substr(5) == path;
                            }),
              1);
    // Names in upper case, as Windows compares them.
    const auto key = [](const std::wstring& entry) {
        // The search starts at 1 because Windows keeps entries whose name itself begins with "=",
        // such as "=C:"; from 0 their names would come out empty.
        std::wstring name = entry.substr(0, entry.find(L'=', 1));
        std::transform(name.begin(), name.end(), name.begin(), towupper);
        return name;
    };
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [&](const auto& a, const auto& b) { return key(a) < key(b); }));
}

}  // namespace
}  // namespace lumivo::win32
