// The shell hearing what Windows does to the user's session: lock, unlock and wake from sleep,
// sent to the real window as Windows sends them; and a hotkey another program holds.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "shell_fixture.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using win32::testing::pumpUntil;

// Whether this thread asks Windows for the system, read without changing it.
bool systemRequired() {
    // ES_CONTINUOUS alone clears the requests and returns the earlier state, so the second call
    // must put that state back. The state belongs to the calling thread, so this has to run on the
    // thread that made the request.
    const EXECUTION_STATE previous = SetThreadExecutionState(ES_CONTINUOUS);
    SetThreadExecutionState(previous);
    return (previous & ES_SYSTEM_REQUIRED) != 0;
}

class SessionEventsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The lock test waits for the next tick to happen, so the interval has to be short.
        settings.settings.intervalSeconds = 5;
    }

    // Counts the engine's status lines (one per tick).
    void countTicks() {
        // The connection is stored in the fixture so that it outlasts this call.
        _tickCount = service.statusChanged.connect([this](const std::string&) { ++statusLines; });
    }

    // As in the real message, wParam tells what happened and lParam names the session it happened
    // to.
    LRESULT sessionChange(WPARAM event) {
        return SendMessageW(window, WM_WTSSESSION_CHANGE, event, WTSGetActiveConsoleSessionId());
    }
    LRESULT powerBroadcast(WPARAM event) {
        return SendMessageW(window, WM_POWERBROADCAST, event, 0);
    }

    int statusLines = 0;

private:
    // Declared after statusLines and so destroyed before the counter its handler increments.
    Connection _tickCount;
};

TEST_F(SessionEventsTest, LockStopsTheNudgesAndFollowsTheLockBehavior) {
    // "pause" is the case that separates the two flags: the session stays on while the request to
    // Windows is dropped. "keep_awake" retains both and "end" gives up both.
    const struct {
        const char* behavior;
        bool runsOn;
        bool heldWhileLocked;
    } cases[] = {{"keep_awake", true, true}, {"pause", true, false}, {"end", false, false}};
    startShell();
    countTicks();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behavior);
        settings.settings.lockBehavior = c.behavior;
        // One shell serves all the cases and its history grows, so counts are taken relative to
        // this. The first two cases each leave a record when toggled off, so "end" starts from 2
        // and must reach 3 on locking.
        const std::size_t recorded = history().size();
        choose("onUntil");
        ASSERT_TRUE(service.isOn());
        // Read after the start, so a nudge made on turning on is not counted against the lock.
        const int nudges = awake.nudges;

        sessionChange(WTS_SESSION_LOCK);
        EXPECT_EQ(service.isOn(), c.runsOn);
        EXPECT_EQ(history().size(), recorded + (c.runsOn ? 0 : 1))
            << "an ended session is recorded as usual";
        if (c.runsOn) {
            const int ticks = statusLines;
            // Without waiting for a tick, the check for no nudge could pass simply because nothing
            // had run yet.
            ASSERT_TRUE(pumpUntil([&] { return statusLines > ticks; })) << "no tick while locked";
        }
        EXPECT_EQ(awake.nudges, nudges) << "no nudge reaches a locked desktop";
        EXPECT_EQ(systemRequired(), c.heldWhileLocked);
        EXPECT_EQ(awake.heldRequest.has_value(), c.heldWhileLocked);

        sessionChange(WTS_SESSION_UNLOCK);
        EXPECT_EQ(service.isOn(), c.runsOn);
        EXPECT_EQ(awake.nudges, nudges + (c.runsOn ? 1 : 0)) << "unlock nudges at once";
        EXPECT_EQ(systemRequired(), c.runsOn);
        // The request must come back with its reason text, not merely be held again. After "end",
        // unlocking must not revive the session.
        EXPECT_EQ(awake.heldRequest,
                  c.runsOn ? std::optional<std::string>("Lumivo: until turned off") : std::nullopt);
        // Ends the session so the next case starts from off; after "end" a toggle would turn it on
        // instead.
        if (service.isOn()) choose("toggle");
    }
}

TEST_F(SessionEventsTest, WakingFromSleepNudgesAtOnceAndEndsAPassedDeadline) {
    startShell();
    choose("on30");
    const int nudges = awake.nudges;

    // The first wake comes before the 30 minutes are up, so the session must survive it and nudge
    // once.
    EXPECT_EQ(powerBroadcast(PBT_APMRESUMEAUTOMATIC), TRUE);
    EXPECT_TRUE(service.isOn());
    EXPECT_EQ(awake.nudges, nudges + 1);
    EXPECT_TRUE(systemRequired());

    // Two hours is well past the 30-minute deadline.
    clock.sleepFor(2h);
    EXPECT_EQ(powerBroadcast(PBT_APMRESUMESUSPEND), TRUE);
    EXPECT_FALSE(service.isOn()) << "the deadline passed while the PC slept";
    EXPECT_EQ(history().size(), 1u);
    EXPECT_FALSE(systemRequired());
    EXPECT_EQ(awake.heldRequest, std::nullopt);

    EXPECT_EQ(powerBroadcast(PBT_APMPOWERSTATUSCHANGE), TRUE) << "other power events pass by";
    // Still one nudge in total, so neither the wake that ended the session nor the power status
    // event added another.
    EXPECT_EQ(awake.nudges, nudges + 1);
}

// Holds Ctrl+Shift+A for a thread of its own, as another program would.
class HotkeyHolder {
public:
    // Returns once the thread has tried to register, so `holds` and `error` are final when
    // construction ends.
    HotkeyHolder() {
        std::promise<std::pair<bool, DWORD>> registered;
        auto answer = registered.get_future();
        _thread = std::thread([this, &registered] {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // a queue for the quit message
            _threadId = GetCurrentThreadId();
            // Without a window the hotkey belongs to the thread that registers it, so the same
            // thread must also unregister it.
            const bool ok = RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_SHIFT, 'A') != FALSE;
            // The error is read right after the failed call, before another call can replace it.
            // Setting the value also publishes _threadId to the constructing thread.
            registered.set_value({ok, ok ? 0 : GetLastError()});
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            }
            if (ok) UnregisterHotKey(nullptr, 1);
        });
        std::tie(holds, error) = answer.get();
    }
    // WM_QUIT makes GetMessageW return 0, which ends the loop and lets the thread unregister.
    // Joining then guarantees that the combination is free again for the next test.
    ~HotkeyHolder() {
        PostThreadMessageW(_threadId, WM_QUIT, 0, 0);
        _thread.join();
    }

    bool holds = false;
    DWORD error = 0;

private:
    std::thread _thread;
    DWORD _threadId = 0;
};

// Repeated texts are kept, so comparing with a list of one also proves that the notice was given
// once.
std::vector<std::wstring> noticesIn(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (wcscmp(name, L"LumivoDialog") == 0 && IsWindowVisible(child)) {
                wchar_t text[256] = {};
                GetWindowTextW(child, text, 256);
                reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(text);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST_F(SessionEventsTest, AHotkeyHeldElsewhereIsSaidOnceAndLumivoRunsOn) {
    // Has to exist before startShell, so that the shell finds the combination already taken.
    const HotkeyHolder otherProgram;
    ASSERT_TRUE(otherProgram.holds) << otherProgram.error;
    // What Windows answers a second registration with, whoever holds the first.
    ASSERT_FALSE(RegisterHotKey(nullptr, 2, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, 'A'));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));

    startShell();

    ASSERT_TRUE(pumpUntil([&] { return !noticesIn(window).empty(); }));
    EXPECT_EQ(noticesIn(window),
              std::vector<std::wstring>{
                  L"Ctrl+Shift+A is used by another program, so the hotkey is off."});
    choose("toggle");
    EXPECT_TRUE(service.isOn()) << "Lumivo runs on without its hotkey";
    EXPECT_TRUE(trayHasIcon(window));
}

// The counterpart to the test above: the hotkey is confirmed as registered first, so the missing
// notice goes with a registration that worked.
TEST_F(SessionEventsTest, AFreeHotkeyRaisesNoNotice) {
    startShell();
    EXPECT_TRUE(ctrlShiftATaken());
    EXPECT_TRUE(noticesIn(window).empty());
}

}  // namespace
}  // namespace lumivo::testing
