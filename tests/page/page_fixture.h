#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/policy/managed_policies.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/services/sound_service.h"
#include "core/session/session_controller.h"
#include "support/fake_awake.h"
#include "support/manual_clock.h"
#include "support/manual_scheduler.h"
#include "support/temp_profile.h"
#include "ui/home_page.h"
#include "win32/startup_service.h"
#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo::testing {

// A top-level host window of the page's size with the real page in it. Time (the page timer,
// the engine's ticks) moves only when a test advances the scheduler.
class PageFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the page over the settings and policies as they are now (write them before), with
    // `updates` when it is to check for updates.
    void openPage(const UpdateEnvironment* updates = nullptr);
    void closePage() { page.reset(); }

    HWND control(int id) const { return GetDlgItem(page->window(), id); }
    void click(int id) { click(control(id)); }  // a left click in the control's middle
    void click(HWND target);
    void type(int id, const std::wstring& text);
    std::wstring textOf(int id) const;
    bool enabled(int id) const { return IsWindowEnabled(control(id)) != FALSE; }

    // The open dialogs over the page, bottom first, and the texts they show.
    std::vector<HWND> dialogs() const;
    std::wstring dialogText(HWND dialog) const;
    void clickDialogAction(HWND dialog, int actionNumber);
    // The control with this id in the top dialog.
    HWND dialogControl(int id) const;

    std::string settingsFileText() const;

    TempProfile profile;
    // The organisation's policies as a test sets them; policies.refresh() reads them again.
    RawPolicyValues machinePolicies, userPolicies;
    ManagedPolicies policies{[this] { return readEffectivePolicies(machinePolicies, userPolicies); }};
    SettingsService settings;
    ManualClock clock;
    ManualScheduler timers{clock};
    FakeAwake awake;
    std::unique_ptr<LumivoService> engine;
    // Records in the program's one history, as the program does.
    std::unique_ptr<SessionController> sessions;
    win32::UniqueWindow host;
    // Where "Start with Windows" goes; a test may put a refusing one in its place.
    win32::StartupService startup;
    // What plays the task timer's sound; none for tests that never ask for one.
    SoundService* soundPlayer = nullptr;
    // The page tells its Options dialog that the PC sleeps in Modern Standby; set before
    // openPage().
    bool modernStandby = false;
    std::unique_ptr<HomePage> page;
    std::vector<std::string> openedUrls;
    int quitRequests = 0;
};

}  // namespace lumivo::testing
