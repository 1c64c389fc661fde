// Child processes with pipes: the command line they receive, their output lines and their end,
// all arriving on the UI thread, with the media host stand-in as the child.
#include "win32/child_process.h"

#include <gtest/gtest.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <chrono>
#include <optional>

#include "core/command_line.h"
#include "core/path_text.h"
#include "core/services/media_player_scripts.h"
#include "core/utf8_path.h"
#include "sound/sound_test_support.h"
#include "sound/standin.h"
#include "support/temp_profile.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;
using Strings = std::vector<std::string>;
namespace players = media_players;

// Builds a command line, lets Windows split it again and expects the same arguments. This ties the
// quoting in commandLine to the parser's rules.
TEST(CommandLine, ReadsBackThroughCommandLineToArgvW) {
    const std::string hostScript = players::hostScript(
        players::psMediaUri(utf8Path("C:\\Users\\Ann O'Neil\\M\xC3\xBCsik\\a b.mp3")));
    const Strings cases[] = {
        players::powershellArguments(hostScript),
        players::powershellArguments(players::oneShotScript("file:///C:/x.wav")),
        {"say \"hi\" twice \"\"", "trailing\\", "a dir\\", "\\\\server\\share\\", "\"", ""},
        {"two\nlines\n", "tab\there", "C:\\a\\\"b\\\\\"", "\xE2\x80\x93 \xF0\x9F\x94\x94"},
    };
    const std::string program = "C:\\Program Files\\Lumivo Test\\stand in.exe";
    for (const Strings& arguments : cases) {
        const std::wstring line = win32::widen(commandLine(program, arguments));
        int count = 0;
        // The parser returns the array and its strings as one block, which LocalFree releases.
        const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> argv(
            ::CommandLineToArgvW(line.c_str(), &count), &::LocalFree);
        ASSERT_TRUE(argv);
        Strings readBack;
        // Index 0 is the program, checked separately below; the arguments start at 1.
        for (int i = 1; i < count; ++i) readBack.push_back(win32::narrow(argv.get()[i]));
        EXPECT_EQ(win32::narrow(argv.get()[0]), program);
        EXPECT_EQ(readBack, arguments) << win32::narrow(line);
    }
}

class ChildProcessTest : public ::testing::Test {
protected:
    // Starts the stand-in as the media host for a media file holding `behaviour`.
    std::shared_ptr<ChildProcess> startHost(const std::string& behaviour,
                                            ChildProcessLauncher& launcher) {
        writeStandInMedia(media, behaviour);
        ChildProcessEvents events;
        events.onOutputLine = [this](std::string_view line) {
            lines.emplace_back(line);
            // Once false, the flag stays false, so a single call on another thread is enough to
            // fail the test.
            onUiThread = onUiThread && ::GetCurrentThreadId() == uiThread;
        };
        events.onExit = [this](std::uint32_t code) {
            exitCode = code;
            // Remembers how many lines had come by the end, so that a line arriving later would
            // show as a difference.
            linesAtExit = lines.size();
            onUiThread = onUiThread && ::GetCurrentThreadId() == uiThread;
        };
        return launcher.start(pathText(standInProgram()), players::powershellArguments(script),
                              std::move(events));
    }

    // Members are built in this order and depend on it: the media path needs the folder, the
    // script needs the path, and the launcher needs the dispatcher, which it must not outlive.
    TempFolder folder;
    // The apostrophe, spaces and accented letters make each start also a test of the quoting.
    const std::filesystem::path media = folder.path() / "Don't stop \xC3\xA9t\xC3\xA9.standin";
    const std::string script = players::hostScript(players::psMediaUri(media));
    win32::Dispatcher dispatcher;
    win32::ChildProcesses launcher{dispatcher};
    const DWORD uiThread = ::GetCurrentThreadId();
    Strings lines;
    // Empty means that no end was reported yet, which a plain 0 could not be told from.
    std::optional<std::uint32_t> exitCode;
    std::size_t linesAtExit = 0;
    bool onUiThread = true;
};

TEST_F(ChildProcessTest, TheHostGetsItsScriptAndItsLinesAndEndComeOnTheUiThread) {
    const auto host = startHost("host=ready", launcher);
    ASSERT_TRUE(pumpUntil([&] { return lines.size() == 3; }));
    // The blank line and the spaces around READY must survive: lines are passed on untrimmed.
    EXPECT_EQ(lines, (Strings{"Loading PresentationCore", "", "  READY  "}));
    std::ifstream received(std::filesystem::path(media.native() + L".host-script"),
                           std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(received), {}), script)
        << "the script reached the child unchanged";

    // The host takes one command per line and ends by itself at quit, with code 0.
    for (const char* command : {"play", "stop", "quit"}) host->writeLine(command);
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 0u);
    EXPECT_EQ(standInLog(media), "host\nstdin play\nstdin stop\nstdin quit\n");
    EXPECT_TRUE(onUiThread);
    // Wine reports the end a moment before it lets go of the process's handles.
    EXPECT_TRUE(pumpUntil([&] {
        // A write that still succeeds means the pipe is open, so the loop tries again until
        // writeLine throws.
        try {
            host->writeLine("play");
            return false;
        } catch (const std::runtime_error&) {
            return true;
        }
    })) << "its input has closed";
}

TEST_F(ChildProcessTest, TheEndComesAfterTheLastLineWithTheExitCode) {
    const auto host = startHost("host=die", launcher);
    // Waits for the end alone and not for the line, so the checks below hold only if the line was
    // delivered first.
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }));
    EXPECT_EQ(*exitCode, 2u);
    EXPECT_EQ(lines, Strings{"Loading PresentationCore"});
    EXPECT_EQ(linesAtExit, 1u);
}

TEST_F(ChildProcessTest, LinesStopWhenReadingStopsButTheEndIsStillReported) {
    const auto host = startHost("host=ready", launcher);
    // No messages are pumped between the start and this call, so no line can have reached the
    // handler yet. Writing to the child still works afterwards.
    host->stopReading();
    host->writeLine("quit");
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }));
    EXPECT_TRUE(lines.empty());
}

TEST_F(ChildProcessTest, KillEndsTheProcess) {
    const auto host = startHost("host=silent", launcher);
    // Gives the child time to be up and running, so that kill meets a live process.
    pumpFor(200ms);
    host->kill();
    ASSERT_TRUE(pumpUntil([&] { return exitCode.has_value(); }));
    // The silent host was never told to quit, so this code comes from kill.
    EXPECT_EQ(*exitCode, 1u);
    EXPECT_FALSE(processRuns(host->id()));
}

TEST_F(ChildProcessTest, TheEndIsReportedAfterTheHandleWasDropped) {
    // Drops the test's only handle at once; the report of the end must not depend on it.
    startHost("host=die", launcher).reset();
    EXPECT_TRUE(pumpUntil([&] { return exitCode.has_value(); }));
}

TEST_F(ChildProcessTest, AProgramThatCannotBeFoundIsNotStarted) {
    try {
        launcher.start("no-such-program-lumivo.exe", {"x"}, {});
        FAIL() << "started";
    } catch (const std::runtime_error& error) {
        // The number is the Windows error code for a file that was not found.
        EXPECT_EQ(std::string(error.what()), "Cannot start no-such-program-lumivo.exe (2)");
    }
}

TEST_F(ChildProcessTest, ALauncherThatGoesAwayLeavesTheChildToEndWithItsInput) {
    // The optional lets the test destroy this launcher midway, while the fixture's dispatcher
    // lives on.
    std::optional<win32::ChildProcesses> shortLived(std::in_place, dispatcher);
    std::shared_ptr<ChildProcess> host = startHost("host=ready", *shortLived);
    // All three lines must be in before the launcher goes, as none are delivered after that.
    ASSERT_TRUE(pumpUntil([&] { return lines.size() == 3; }));
    shortLived.reset();
    host->writeLine("play");
    // The id is copied while the handle still exists, because the wait below needs it afterwards.
    const std::uint32_t id = host->id();
    // Dropping the last handle closes the child's input. The log therefore ends with eof and not
    // with a quit command.
    host.reset();
    EXPECT_TRUE(pumpUntil([&] { return !processRuns(id); }));
    EXPECT_EQ(standInLog(media), "host\nstdin play\neof\n");
    EXPECT_FALSE(exitCode) << "nobody is told any more";
}

}  // namespace
}  // namespace lumivo::testing
