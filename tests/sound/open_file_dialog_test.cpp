// The common open-file dialog, for real: the test answers it from a timer of the dialog's own
// message loop, as a user would.
#include "win32/open_file_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/services/sound_import.h"
#include "core/utf8_path.h"
#include "support/temp_profile.h"
#include "win32/dispatcher.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;

constexpr int kFileNameBox = 0x47C;  // cmb13
constexpr int kFileTypeBox = 0x470;  // cmb1

// Called by EnumThreadWindows for each top-level window of the thread. It stores the first visible
// one of class #32770, the system's dialog class, through the HWND pointer in found and returns
// FALSE to end the search. If none matches, the caller's handle stays null.
BOOL CALLBACK findDialog(HWND window, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

class OpenFileDialogTest : public ::testing::Test {
protected:
    // Shows the dialog; `answer` runs on the dialog once it is up.
    std::optional<Path> choose(std::function<void(HWND dialog)> answer) {
        // chooseFile blocks until the dialog closes, so the answer has to come from a timer that
        // the dialog's own message loop dispatches on this thread. The locals captured by
        // reference stay alive for that whole time.
        win32::Dispatcher dispatcher;
        std::function<void()> poll;
        poll = [&] {
            HWND dialog = nullptr;
            EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                // Runs once, since poll is not armed again after the dialog is found. The answer
                // has to close the dialog, or chooseFile does not return.
                answer(dialog);
            } else {
                dispatcher.after(100ms, poll);
            }
        };
        dispatcher.after(100ms, poll);
        return win32::OpenFileDialog(nullptr).chooseFile(sound_import::pickerFilter());
    }

    TempFolder folder;
};

TEST(OpenFileDialogFilter, OffersTheSevenAudioExtensions) {
    // The sv suffix keeps the embedded nulls in the comparison; a plain literal would be cut at
    // the first one, right after the label.
    EXPECT_EQ(win32::filterText(sound_import::pickerFilter()),
              L"Audio (*.mp3;*.wav;*.m4a;*.aac;*.ogg;*.flac;*.wma)\0"
              L"*.mp3;*.wav;*.m4a;*.aac;*.ogg;*.flac;*.wma\0\0"sv);
}

TEST_F(OpenFileDialogTest, YieldsTheChosenFile) {
    const std::filesystem::path file =
        (folder.path() / utf8Path("Don't stop \xC3\xA9t\xC3\xA9.mp3")).native();
    std::ofstream(file) << "music";
    std::wstring offered;
    const auto chosen = choose([&](HWND dialog) {
        wchar_t type[128] = {};
        GetDlgItemTextW(dialog, kFileTypeBox, type, 128);
        offered = type;
        SetDlgItemTextW(dialog, kFileNameBox, file.c_str());
        // Posted, not sent, so the dialog handles OK from its loop after this callback has
        // returned.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(offered, L"Audio (*.mp3;*.wav;*.m4a;*.aac;*.ogg;*.flac;*.wma)");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, file);
}

TEST_F(OpenFileDialogTest, YieldsNothingWhenCancelled) {
    const auto chosen = choose([](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(chosen);
}

}  // namespace
}  // namespace lumivo::testing
