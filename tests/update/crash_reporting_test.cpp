// Crash reports for real: envelopes posted over WinHTTP, from a child Lumivo.exe, to the loopback
// server's Sentry-style endpoint, from captured errors, from the unhandled-error hook and from a
// crashing process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/real_program.h"
#include "ui/widgets/flat_button.h"
#include "update/test_server.h"
#include "win32/crash_report_sender.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/message_pump.h"
#include "win32/sentry_bootstrap.h"
#include "win32/unhandled_error.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"
#include "win32/winhttp_client.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::testServer;
using win32::testing::pumpFor;
using win32::testing::pumpUntil;

// Goes into the test addresses, and is searched for in the envelope bodies, where it must not
// appear.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// What the reports leave from: this build's program, as it runs.
std::filesystem::path sender() { return testing::lumivoExePath(); }

// Collects a GET's body.
class BodyReader final : public HttpResponseHandler {
public:
    void onResponse(const HttpResponseHead&) override {}
    void onBodyChunk(std::string_view bytes) override { body.append(bytes); }
    void onComplete() override { done = true; }
    // A failure ends the wait as well, so that the caller does not sit out its whole timeout.
    void onFailure(std::exception_ptr) override { done = true; }
    std::string body;
    bool done = false;
};

// One envelope as the server recorded it, with the two JSON lines of its first item already
// parsed.
struct Received {
    std::string auth;
    std::string contentType;
    std::string body;
    json item;  // the event or transaction
    json itemHeader;
};

class CrashReportingTest : public ::testing::Test {
protected:
    // The address of a project of this test alone: the server keeps what it received for as
    // long as it runs, across runs and repeats of the tests.
    std::string dsnFor(const std::string& project) const {
        const std::string server = testServer();
        return "  http://" + std::string(kKey) + "@" +
               server.substr(std::string("http://").size()) + "/sentry/" + project + _run + "\n";
    }

    // What the endpoint has recorded for a project.
    std::vector<Received> received(const std::string& project) {
        // The reader is declared before the exchange that writes to it, so it is destroyed after
        // it.
        BodyReader reader;
        const auto exchange = http.get(
            HttpRequest{testServer() + "/sentry/received/" + project + _run, {}, {}}, reader);
        EXPECT_TRUE(pumpUntil([&] { return reader.done; }, 10s));
        std::vector<Received> envelopes;
        // The answer is an array with one record for each envelope. If the request failed and left
        // no complete JSON, parse throws and the test fails.
        for (const json& record : json::parse(reader.body)) {
            Received envelope{record["auth"].get<std::string>(),
                              record["content_type"].get<std::string>(),
                              record["body"].get<std::string>(),
                              {},
                              {}};
            // An envelope is lines of text: its own header, then the item's header, then the item.
            // The first line is read only to get past it, and items after the first are not looked
            // at.
            std::istringstream lines(envelope.body);
            std::string header, itemHeader, item;
            std::getline(lines, header);
            std::getline(lines, itemHeader);
            std::getline(lines, item);
            envelope.itemHeader = json::parse(itemHeader);
            envelope.item = json::parse(item);
            envelopes.push_back(std::move(envelope));
        }
        return envelopes;
    }

    // Asks again until at least count envelopes are there or the time is up. It returns what the
    // last request saw, which may be fewer, so callers check the size themselves.
    std::vector<Received> awaitEnvelopes(const std::string& project, std::size_t count) {
        std::vector<Received> envelopes;
        pumpUntil(
            [&] {
                envelopes = received(project);
                return envelopes.size() >= count;
            },
            15s);
        return envelopes;
    }

    // Looks only at the first exception of the event. The event must have one with a stack trace,
    // because [] on a const json does not check that a key exists; a frame without a package is
    // simply passed over.
    static bool hasFrameIn(const json& event, const std::string& module) {
        for (const json& frame : event["exception"]["values"][0]["stacktrace"]["frames"]) {
            if (frame.value("package", "") == module) return true;
        }
        return false;
    }

    // The client is given the loop, so the loop is declared first and destroyed last.
    win32::Dispatcher loop;
    win32::WinHttpClient http{loop};

private:
    // Wine hands out process ids again, and the server keeps what earlier runs sent: the time of
    // the run's start tells runs of one id apart.
    static inline const std::string kProcessRun =
        std::to_string(::GetCurrentProcessId()) + "." + std::to_string(::GetTickCount64());
    // Google Test builds a new fixture for each test and each repeat, so this number tells those
    // within one process apart. The third fixture of process 4711, started at tick 98765, gets the
    // suffix "-4711.98765-3".
    static inline int runs = 0;
    const std::string _run = "-" + kProcessRun + "-" + std::to_string(++runs);
};

TEST_F(CrashReportingTest, ABlankAddressLeavesReportingOffAndErrorsOnTheDefaultPath) {
    // White space alone counts as no address and turns reporting off quietly, whereas the address
    // without a key further down is an error and throws.
    const CrashReporting reporting(" \t\n", sender());
    EXPECT_FALSE(reporting.enabled());
    captureError(std::make_exception_ptr(std::runtime_error("ignored")));
    win32::reportUnhandledError(std::make_exception_ptr(std::runtime_error("printed")));
    EXPECT_THROW(CrashReporting("https://no-key.example/1", sender()), std::invalid_argument);
}

TEST_F(CrashReportingTest, ACapturedErrorGoesToTheProjectWithItsStackAndWithoutTheKeyInIt) {
    {
        const CrashReporting reporting(dsnFor("101"), sender());
        ASSERT_TRUE(reporting.enabled());
        captureError(std::make_exception_ptr(std::runtime_error("disk full")));
    }  // waits for the report on its way
    // The report has been waited for when the scope closed, so a single request is enough here.
    const std::vector<Received> envelopes = received("101");
    ASSERT_EQ(envelopes.size(), 1u);
    const Received& envelope = envelopes[0];
    EXPECT_EQ(
        envelope.auth,
        std::string("Sentry sentry_version=7, sentry_client=lumivo/1.5.3, sentry_key=") + kKey);
    EXPECT_EQ(envelope.contentType, "application/x-sentry-envelope");
    // The key travels in the authentication header alone.
    EXPECT_EQ(envelope.body.find(kKey), std::string::npos);
    EXPECT_EQ(envelope.itemHeader["type"], "event");
    const json& event = envelope.item;
    EXPECT_EQ(event["release"], "lumivo@1.5.3+153");
    EXPECT_EQ(event["environment"], "production");
    EXPECT_EQ(event["exception"]["values"][0]["type"], "std::runtime_error");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "disk full");
    EXPECT_EQ(event["exception"]["values"][0]["mechanism"]["handled"], true);
    // The error is made in this test program, so its own module must be among the frames.
    EXPECT_TRUE(hasFrameIn(event, "update_tests.exe")) << event.dump(2);
}

TEST_F(CrashReportingTest, ErrorsThatEscapeHandlersTasksAndControlsAreSentWhileReportingIsOn) {
    // Never shown; it only gives the button a parent. The button is declared after the window's
    // owner and so is destroyed before it.
    const HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr,
                                          nullptr, nullptr, nullptr);
    const win32::UniqueWindow parentWindow(parent);
    FlatButton button({parent, 1, L"FAIL", {}});
    button.onClick = [] { throw std::runtime_error("a click failed"); };
    loop.onTaskError = win32::reportUnhandledError;
    {
        const CrashReporting reporting(dsnFor("102"), sender());
        win32::reportUnhandledError(std::make_exception_ptr(std::logic_error("hook")));
        loop.post([] { throw std::runtime_error("a task failed"); });
        // A posted task runs only when messages are pumped, and that must happen while reporting
        // is still on.
        pumpFor(100ms);
        ::SendMessageW(button.window(), BM_CLICK, 0, 0);
    }
    // Off again: the same errors go to the debugger output only.
    win32::reportUnhandledError(std::make_exception_ptr(std::logic_error("after")));
    ::SendMessageW(button.window(), BM_CLICK, 0, 0);
    // Gives a report sent by mistake time to arrive, since the check below also relies on nothing
    // more having come.
    pumpFor(500ms);

    std::vector<std::string> messages;
    for (const Received& envelope : received("102")) {
        const json& exception = envelope.item["exception"]["values"][0];
        messages.push_back(exception["value"]);
        EXPECT_EQ(exception["mechanism"], (json{{"type", "unhandled_error"}, {"handled", false}}));
        EXPECT_TRUE(hasFrameIn(envelope.item, "update_tests.exe"));
    }
    // Reports may arrive in any order. Three are expected: neither "after" nor a second "a click
    // failed" may be there.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"a click failed", "a task failed", "hook"}));
}

TEST_F(CrashReportingTest, UpdateOperationsAreTracedAtTheSampleRate) {
    {
        // At a rate of 1.0 each finished transaction is sent, at 0.0 none. Both objects report to
        // the same project, so one count covers both.
        const CrashReporting always(dsnFor("103"), sender(), 1.0);
        PerformanceTransaction check("update check", "update.check");
        check.finish("ok");
        check.finish("again");  // once only
        // Destroyed without finish, so it must not send anything.
        PerformanceTransaction unfinished("update download", "update.download");
    }
    {
        const CrashReporting never(dsnFor("103"), sender(), 0.0);
        PerformanceTransaction("update check", "update.check").finish("ok");
    }
    const std::vector<Received> envelopes = received("103");
    // Of the three transactions only the first may arrive, and only once; its status stays that of
    // the first finish.
    ASSERT_EQ(envelopes.size(), 1u);
    EXPECT_EQ(envelopes[0].itemHeader["type"], "transaction");
    EXPECT_EQ(envelopes[0].item["transaction"], "update check");
    EXPECT_EQ(envelopes[0].item["contexts"]["trace"]["op"], "update.check");
    EXPECT_EQ(envelopes[0].item["contexts"]["trace"]["status"], "ok");
}

// What the child that sends a report answers reaches the program: the endpoint's status, or
// the step that failed when nothing came back.
TEST_F(CrashReportingTest, TheSendingChildHandsBackTheStatusOrWhyNothingCameBack) {
    // Parsing yields an optional, and value() throws if an address given here turns out blank.
    const auto dsnOf = [](const std::string& text) { return parseSentryDsn(text).value(); };
    EXPECT_EQ(win32::sendEnvelopeFromChild(sender(), dsnOf(dsnFor("105")), "{}\n", 5s), 200);
    const std::string server = testServer().substr(std::string("http://").size());
    // An endpoint that refuses the report still answers, so its status is returned; an exception
    // means that no answer came.
    EXPECT_EQ(win32::sendEnvelopeFromChild(
                  sender(), dsnOf("http://" + std::string(kKey) + "@" + server + "/elsewhere/1"),
                  "{}\n", 5s),
              404);
    try {
        win32::sendEnvelopeFromChild(sender(), dsnOf("http://key@127.0.0.1:1/1"), "{}\n", 5s);
        ADD_FAILURE() << "nothing listens there";
    } catch (const std::runtime_error& error) {
        // rfind with position 0 can match only at the very start, so this tests the prefix. The
        // rest of the message names the step that failed and is left open.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot send the crash report (", 0), 0u)
            << error.what();
    }
}

TEST_F(CrashReportingTest, ACrashingProcessSendsAFatalReportWithTheStackWhereItStruck) {
    const std::filesystem::path helper =
        (win32::executablePath().parent_path() / "crash_reporting_helper.exe").native();
    // The quotes keep the paths and the address, which has blanks of its own, one argument each;
    // the helper exits with 2 unless it gets exactly two. CreateProcessW may write into the
    // command line, so the string cannot be const.
    std::wstring commandLine = L"\"" + helper.wstring() + L"\" \"" + win32::widen(dsnFor("104")) +
                               L"\" \"" + sender().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    // The caller owns both handles. They are wrapped before the next assertion, which may leave
    // the test early.
    const win32::UniqueHandle processHandle(process.hProcess);
    const win32::UniqueHandle threadHandle(process.hThread);
    ASSERT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    // The exception's code as exit code shows that the process really died of the fault, and that
    // reporting did not turn it into an ordinary exit.
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));

    // No CrashReporting object closes in this process to wait for the report, so the server is
    // asked until it has it.
    const std::vector<Received> envelopes = awaitEnvelopes("104", 1);
    ASSERT_EQ(envelopes.size(), 1u);
    const json& event = envelopes[0].item;
    EXPECT_EQ(event["level"], "fatal");
    const json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_EQ(exception["mechanism"], (json{{"type", "seh"}, {"handled", false}}));
    const json& frames = exception["stacktrace"]["frames"];
    // Frames run from the outermost call to the innermost, so the last one is where it crashed.
    // back() needs a list that is not empty.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back()["package"], "crash_reporting_helper.exe")
        << "the innermost frame is the faulting instruction: " << event.dump(2);
    EXPECT_EQ(envelopes[0].body.find(kKey), std::string::npos);
}

}  // namespace
}  // namespace lumivo
