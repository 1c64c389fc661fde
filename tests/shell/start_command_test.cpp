// Commands as the shell runs them, in this process: a command whose session the engine would not
// start, and the process that a first start's --while-pid checked before the window was up.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/command_start.h"
#include "app/console_output.h"
#include "core/app_command.h"
#include "core/policy/managed_policies.h"
#include "shell_fixture.h"
#include "support/shared_history.h"

namespace lumivo::testing {
namespace {

using win32::testing::pumpUntil;

AppCommand parsed(const std::vector<std::string>& arguments) {
    return std::get<AppCommand>(parseAppCommand(arguments));
}

// The system's cmd.exe, started suspended: a real process that does nothing until ended.
class SuspendedProcess {
public:
    SuspendedProcess() {
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring program = std::wstring(system) + L"\\cmd.exe";
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                           CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                           &info)) {
            _process.reset(info.hProcess);
            CloseHandle(info.hThread);
            _id = info.dwProcessId;
        }
    }
    ~SuspendedProcess() { end(); }

    DWORD id() const { return _id; }
    // Ends it and lets go of it: its id is then free for the system to give to another process.
    void end() {
        if (!_process) return;
        TerminateProcess(_process.get(), 0);
        WaitForSingleObject(_process.get(), INFINITE);
        _process.reset();
    }

private:
    win32::UniqueHandle _process;
    DWORD _id = 0;
};

TEST_F(ShellTest, ACommandWhoseSessionTheEngineRefusesFailsAndNotesNoStart) {
    startShell();
    app->acceptCommands(dispatcher);
    SuspendedProcess watched;
    ASSERT_NE(watched.id(), 0u);
    sharedHistory().sessionEnded();  // nothing left in progress from earlier tests
    sharedHistory().sessions.clear();
    awake.failSetLumivo = true;

    const std::vector<std::string> commands[] = {
        {"--on"},
        {"--on", "30"},
        {"--toggle"},
        {"--until", "23:59"},
        {"--while-pid", std::to_string(watched.id())},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.front());
        const CommandReply reply = app->runCommand(parsed(arguments));
        EXPECT_EQ(reply.exitCode, app_exit::kError);
        EXPECT_EQ(reply.text, "OFF - error\n");
        EXPECT_FALSE(service.isOn());
        // A start noted for the history would be recorded here as a session.
        sharedHistory().sessionEnded();
        EXPECT_TRUE(history().empty()) << "a session that never ran was noted as started";
        sharedHistory().sessions.clear();
    }
}

TEST_F(ShellTest, AFirstStartWatchesTheProcessItCheckedEvenIfItEndedMeanwhile) {
    SuspendedProcess watched;
    ASSERT_NE(watched.id(), 0u);
    // Never destroyed: as a running copy lets go of its console, it closes its standard output,
    // which is this test program's.
    static ConsoleOutput& console = *new ConsoleOutput;
    CommandStart start({"--while-pid", std::to_string(watched.id())}, console,
                       ManagedPolicies::none());
    ASSERT_EQ(start.finishWithoutRunning(), std::nullopt) << "this process is the running copy";
    // While the window is still on its way, the process ends and this test lets go of it: only
    // what the start kept of its check can still tell which process it was.
    watched.end();

    app = std::make_unique<LumivoApp>(settings, sessions, service, dispatcher, systemPagePorts());
    window = app->window();
    app->acceptCommands(dispatcher);
    std::optional<CommandReply> reply;
    app->runAfterStart(start.command(), start.takeWatchedProcess(),
                       [&](const CommandReply& answer) { reply = answer; });
    app->show();
    ASSERT_TRUE(pumpUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->exitCode, app_exit::kDone) << reply->text;
    EXPECT_EQ(reply->text.substr(0, 11), "ON - Awake ");
    EXPECT_TRUE(pumpUntil([&] { return !service.isOn(); })) << "the watch saw the end";
    EXPECT_EQ(app->runCommand(parsed({"--status"})).text, "OFF - process ended\n");
}

}  // namespace
}  // namespace lumivo::testing
