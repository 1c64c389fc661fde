// The shell hearing the laptop's lid as Windows tells it, PBT_POWERSETTINGCHANGE with the lid's
// GUID sent to the real window, and the power plan's lid action following the sessions. Wine's
// power plan calls are stubs, so the plan here is the test's own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "core/policy/managed_policies.h"
#include "core/session/lid_action_file.h"
#include "core/session/lid_action_hold.h"
#include "shell_fixture.h"
#include "support/fake_power_scheme.h"

namespace lumivo::testing {
namespace {

// The plan's lid action before any session, as the copy saved in the file is expected to show
// further down.
constexpr std::uint32_t kSleep = 1;
constexpr std::uint32_t kDoNothing = LidAction::kDoNothing;

// GUID_LIDSWITCH_STATE_CHANGE.
constexpr GUID kLidSwitchStateChange{
    0xba3e0f4d, 0xb817, 0x4094, {0xa2, 0xd1, 0xd5, 0x63, 0x79, 0xe6, 0xa0, 0xf3}};

// The shell is already running when a test body begins. TearDown() destroys it while the members
// below still exist, so it never outlives the hold it was given.
class LidCloseTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Lets the fake note at each write whether the file was there, which shows the order of
        // saving and changing.
        scheme.watchedFile = file.path();
        // Needed before powerSource() runs, because that writes through awake.power without
        // checking that it holds a value.
        awake.power = PowerInfo{80, true, "AC"};
        startShell();
        app->keepLidActionWith(hold);
    }
    // 0 closed, 1 open, as Windows reports the lid.
    LRESULT lid(DWORD state) {
        // The setting's Data holds the DWORD, beyond its declared one byte.
        alignas(POWERBROADCAST_SETTING) unsigned char
            message[offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD)] = {};
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(message);
        setting->PowerSetting = kLidSwitchStateChange;
        setting->DataLength = sizeof(DWORD);
        // Copied by offset because the four bytes run past the one-byte array that the structure
        // declares.
        memcpy(message + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
        // Sent, not posted: the window has dealt with the lid when this returns, so a test can
        // check the outcome on its next line.
        return SendMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                            reinterpret_cast<LPARAM>(message));
    }
    void powerSource(bool onAc) {
        // Changed before the message goes out, since the message carries no power source and
        // whoever hears it has to ask.
        awake.power->onAc = onAc;
        SendMessageW(window, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    }

    FakePowerScheme scheme;
    LidActionFile file{profile.dataDir() / LidActionFile::kFileName};
    // Declared after scheme and file, which it is built from. The lambda asks for the power source
    // at each call, so a later powerSource() counts.
    LidActionHold hold{settings,
                       ManagedPolicies::none(),
                       sessions,
                       {scheme, file, [this] { return awake.getPowerInfo().onAc; }}};
};

TEST_F(LidCloseTest, ClosingTheLidEndsTheSessionUnderEndOnly) {
    const struct {
        const char* choice;
        bool runsOn;
    } cases[] = {{"windows", true}, {"keep_running_on_ac", true}, {"end", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        settings.settings.lidCloseBehavior = c.choice;
        // Counted afresh because earlier cases add records: the first two sessions are ended by
        // the toggle below, so the third case starts at 2 and expects 3.
        const std::size_t recorded = history().size();
        choose("onUntil");

        EXPECT_EQ(lid(0), TRUE);
        EXPECT_EQ(service.isOn(), c.runsOn);
        EXPECT_EQ(history().size(), recorded + (c.runsOn ? 0 : 1))
            << "an ended session is recorded";
        if (!c.runsOn) {
            EXPECT_EQ(sessions.statusLine(), "OFF - lid closed");
        }
        lid(1);
        // Under "end" the session is already off, and a toggle would start another one.
        if (service.isOn()) choose("toggle");
    }
}

TEST_F(LidCloseTest, KeepRunningOnAcChangesThePlanForTheSessionAndPutsItBackHoweverItEnds) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"turned off", [this] { choose("toggle"); }},
        {"signing out", [this] { SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF); }},
    };
    settings.settings.lidCloseBehavior = "keep_running_on_ac";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme.writes.clear();
        // A case that destroyed its window leaves no shell behind, and a new one has to be given
        // the hold again.
        if (!app) {
            startShell();
            app->keepLidActionWith(hold);
        }
        choose("onUntil");
        EXPECT_EQ(scheme.writes, (std::vector<std::uint32_t>{kDoNothing}));
        EXPECT_EQ(file.load(), (LidAction{FakePowerScheme::kBalanced, kSleep}));
        EXPECT_EQ(scheme.fileExistedAtWrite.back(), true) << "the copy is on disk first";

        lid(0);
        EXPECT_TRUE(service.isOn());
        powerSource(false);
        EXPECT_EQ(scheme.writes, (std::vector<std::uint32_t>{kDoNothing, kSleep}))
            << "on battery the user's action is back";
        powerSource(true);
        lid(1);

        c.end();
        // Back on AC the plan is changed a second time, and the end of the session restores it:
        // two pairs of writes in all.
        EXPECT_EQ(scheme.writes,
                  (std::vector<std::uint32_t>{kDoNothing, kSleep, kDoNothing, kSleep}));
        EXPECT_FALSE(file.exists());
        EXPECT_FALSE(service.isOn());
        if (!app->window()) app.reset();
    }
}

}  // namespace
}  // namespace lumivo::testing
