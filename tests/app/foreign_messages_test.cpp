// What any other program on the desktop may post or send to the real Lumivo.exe: every message
// it registers and every message of its WM_APP range, to each of its windows and controls, with
// null and garbage parameters. None of them may carry anything the program trusts, so Lumivo
// lives through them all and still answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lumivo_process.h"
#include "support/default_settings_file.h"
#include "support/temp_profile.h"
#include "ui/home_page_ids.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Only bounds a hang: a healthy Lumivo answers at once.
constexpr auto kAnswerLimit = 30s;

struct ForeignMessage {
    std::string name;
    UINT id;
};

std::vector<ForeignMessage> messagesLumivoListensTo() {
    std::vector<ForeignMessage> messages;
    for (const wchar_t* name :
         {L"Lumivo.AccessibleFacts", L"Lumivo.AccessibleDefaultAction",
          L"Lumivo.ShowRunningInstance", L"LumivoRulesChanged", L"TaskbarCreated"}) {
        messages.push_back({win32::narrow(name), RegisterWindowMessageW(name)});
    }
    // The whole start of the range, so that a message added later is covered too.
    for (UINT offset = 0; offset <= 0x20; ++offset) {
        messages.push_back({"WM_APP+" + std::to_string(offset), WM_APP + offset});
    }
    return messages;
}

struct Parameters {
    WPARAM wParam;
    LPARAM lParam;
};

constexpr Parameters kParameters[] = {
    {0, 0},
    {0xDEADBEEF, static_cast<LPARAM>(0xDEADBEEF)},
    {~WPARAM{0}, -1},
};

std::wstring classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

DWORD processOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

bool isLumivos(HWND window, DWORD process) {
    return processOf(window) == process && classOf(window).rfind(L"Lumivo", 0) == 0;
}

struct WindowList {
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK addWindow(HWND window, LPARAM list) {
    reinterpret_cast<WindowList*>(list)->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK addTopLevelWindowAndItsControls(HWND window, LPARAM lp) {
    auto* list = reinterpret_cast<WindowList*>(lp);
    if (!isLumivos(window, list->process)) return TRUE;
    list->windows.push_back(window);
    EnumChildWindows(window, addWindow, lp);
    return TRUE;
}

// Lumivo's own top-level windows with every control in them, and its message-only windows: all
// that another program can find. The system's windows in its process (IME, COM) are not ours.
std::vector<HWND> windowsOf(DWORD process) {
    WindowList list{process, {}};
    EnumWindows(addTopLevelWindowAndItsControls, reinterpret_cast<LPARAM>(&list));
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        if (isLumivos(window, process)) list.windows.push_back(window);
    }
    return list.windows;
}

HWND controlOf(HWND window, int id) {
    for (HWND control : windowsOf(processOf(window))) {
        if (GetDlgCtrlID(control) == id && GetParent(control) != nullptr) return control;
    }
    return nullptr;
}

bool hasDialogOpen(DWORD process) {
    for (HWND window : windowsOf(process)) {
        if (classOf(window) == L"LumivoDialog" && IsWindowVisible(window)) return true;
    }
    return false;
}

class ForeignMessagesTest : public ::testing::Test {
protected:
    // One Lumivo for every case, with the Options dialog open so that a dialog and its controls
    // are among the windows too.
    static void SetUpTestSuite() {
        profile.emplace();
        auto settings = nlohmann::ordered_json::parse(kDefaultSettingsFile);
        settings["onboarding_seen"] = true;
        const fs::path data = profile->path() / "AppData" / "Roaming" / "Lumivo";
        fs::create_directories(data);
        std::ofstream(data / "settings.json", std::ios::binary) << settings.dump(2);
        lumivo.emplace(profile->path());
        window = lumivo->waitForWindow(L"LumivoMainWindow", kAnswerLimit);
        if (!window) return;
        // Pressed as a screen reader presses it.
        PostMessageW(controlOf(window, page_ids::kOptionsButton),
                     RegisterWindowMessageW(L"Lumivo.AccessibleDefaultAction"), 0, 0);
        waitUntil([] { return hasDialogOpen(lumivo->id()); }, kAnswerLimit);
    }

    static void TearDownTestSuite() {
        lumivo.reset();
        profile.reset();
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr) << "Lumivo did not show its window";
        ASSERT_TRUE(hasDialogOpen(lumivo->id())) << "the Options dialog did not open";
    }

    // A press is what that message asks of a button or a switch, and to quit is what WM_APP+2
    // asks of the main window: any program may ask the same with a click or WM_CLOSE, so
    // neither is a fault, and either would end the test's Lumivo.
    static bool asksForAnAction(const ForeignMessage& message, HWND target) {
        if (message.name == "WM_APP+2") return target == window;
        if (message.name != "Lumivo.AccessibleDefaultAction") return false;
        const std::wstring name = classOf(target);
        return name == L"LumivoFlatButton" || name == L"LumivoPillToggle" ||
               name == L"LumivoCheckBox" || name == L"LumivoRadioButton";
    }

    static bool isRunning() { return lumivo->waitForExit(0ms) == STILL_ACTIVE; }

    // Lumivo has handled everything posted to it before, and answers: hidden from here, its
    // window comes back for the message a second start posts.
    static bool stillAnswers() {
        DWORD_PTR ignored = 0;
        if (!isRunning() || !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                 static_cast<UINT>(kAnswerLimit / 1ms), &ignored)) {
            return false;
        }
        ShowWindow(window, SW_HIDE);
        PostMessageW(window, RegisterWindowMessageW(L"Lumivo.ShowRunningInstance"), 0, 0);
        waitUntil([] { return IsWindowVisible(window) || !isRunning(); }, kAnswerLimit);
        return isRunning() && IsWindowVisible(window);
    }

    static inline std::optional<TempFolder> profile;
    static inline std::optional<LumivoProcess> lumivo;
    static inline HWND window = nullptr;
};

// Windows hands a power-setting change over with a pointer to the setting; another program that
// sends the same message hands over whatever number it likes.
TEST_F(ForeignMessagesTest, LumivoLivesThroughAPowerSettingChangeThatPointsNowhere) {
    for (const LPARAM nowhere : {LPARAM{1}, static_cast<LPARAM>(0xDEADBEEF), LPARAM{-1}}) {
        EXPECT_TRUE(PostMessageW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, nowhere));
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, nowhere,
                            SMTO_ABORTIFHUNG, static_cast<UINT>(kAnswerLimit / 1ms), &ignored);
    }
    EXPECT_TRUE(stillAnswers());
}

TEST_F(ForeignMessagesTest, LumivoLivesThroughEveryMessagePostedToItsWindows) {
    for (const ForeignMessage& message : messagesLumivoListensTo()) {
        ASSERT_NE(message.id, 0u) << message.name;
        for (HWND target : windowsOf(lumivo->id())) {
            if (asksForAnAction(message, target)) continue;
            for (const Parameters& p : kParameters) {
                EXPECT_TRUE(PostMessageW(target, message.id, p.wParam, p.lParam)) << message.name;
            }
        }
    }
    EXPECT_TRUE(stillAnswers());
}

TEST_F(ForeignMessagesTest, LumivoLivesThroughEveryMessageSentToItsWindows) {
    for (const ForeignMessage& message : messagesLumivoListensTo()) {
        SCOPED_TRACE(message.name);
        ASSERT_NE(message.id, 0u);
        for (HWND target : windowsOf(lumivo->id())) {
            if (asksForAnAction(message, target)) continue;
            for (const Parameters& p : kParameters) {
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(target, message.id, p.wParam, p.lParam, SMTO_ABORTIFHUNG,
                                    static_cast<UINT>(kAnswerLimit / 1ms), &ignored);
            }
        }
        // Each has been answered, or Lumivo is gone.
        ASSERT_TRUE(isRunning());
    }
    EXPECT_TRUE(stillAnswers());
}

}  // namespace
}  // namespace lumivo::testing
