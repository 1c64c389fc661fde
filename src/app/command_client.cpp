#include "app/command_client.h"

#include <thread>

#include "core/app_command.h"
#include "core/app_command_payload.h"
#include "core/i18n/translation.h"
#include "win32/bound_window.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr std::chrono::milliseconds kWindowPoll{100};

// A message-only window that keeps the running copy's first showable reply.
class ReplyWindow : private win32::BoundWindow {
public:
    ReplyWindow() { createBoundWindow(windowClass(), {.parent = HWND_MESSAGE}); }
    ~ReplyWindow() override = default;

    using BoundWindow::window;
    const std::optional<std::string>& text() const { return _text; }

private:
    // Built on first use and kept until the process ends, so every ReplyWindow shares one class.
    static const win32::WindowClass& windowClass() {
        static const win32::WindowClass windowClass([] {
            WNDCLASSEXW description{};
            description.lpfnWndProc = &BoundWindow::windowProc;
            description.lpszClassName = kCommandReplyClass;
            return description;
        }());
        return windowClass;
    }

    LRESULT onMessage(UINT message, WPARAM wp, LPARAM lp) override {
        if (message != WM_COPYDATA) return defaultHandling(message, wp, lp);
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // The first accepted text stays: once _text is set, later replies are refused. The size
        // limit is tested before anything is copied, and a null pointer passes only with a length
        // of zero.
        if (_text || !data || data->dwData != kReplyMagic || data->cbData > kMaxReplyBytes ||
            (data->cbData > 0 && !data->lpData)) {
            return FALSE;
        }
        std::string text(static_cast<const char*>(data->lpData), data->cbData);
        if (!isShowableReply(text)) return FALSE;
        _text = std::move(text);
        return TRUE;
    }

    std::optional<std::string> _text;
};

// Looks before it tests the deadline, so a limit of zero still gets one look. The pause between
// looks can carry the wait past the limit by about one poll.
HWND waitForWindow(const wchar_t* windowClass, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (HWND window = FindWindowW(windowClass, nullptr)) return window;
        if (std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(kWindowPoll);
    }
}

CommandReply failure(std::string text) { return {app_exit::kError, std::move(text) + "\n"}; }

}  // namespace

// SYNCHRONIZE is all that waiting needs. When the process cannot be opened, waitForEnd falls back
// to the window.
RunningCopy::RunningCopy(HWND window, DWORD processId)
    : _window(window),
      _processId(processId),
      _process(OpenProcess(SYNCHRONIZE, FALSE, processId)) {}

std::optional<RunningCopy> RunningCopy::find(const wchar_t* windowClass,
                                             std::chrono::milliseconds wait) {
    const HWND window = waitForWindow(windowClass, wait);
    if (!window) return std::nullopt;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return RunningCopy(window, processId);
}

CommandReply RunningCopy::send(const std::vector<std::string>& arguments,
                               std::chrono::milliseconds answerLimit) const {
    const ReplyWindow replyWindow;
    if (!replyWindow.window())
        return failure(tr("Cannot reach the running Lumivo (no reply window)."));

    // The user started this process, so it may hand the foreground on: "--show" needs it.
    AllowSetForegroundWindow(_processId);

    std::string payload = encodeCommandArguments(arguments);
    COPYDATASTRUCT data{kCommandMagic, static_cast<DWORD>(payload.size()), payload.data()};
    DWORD_PTR answer = 0;
    // Not SMTO_BLOCK: the reply arrives as a message sent to this thread while it waits.
    const bool answered =
        SendMessageTimeoutW(_window, WM_COPYDATA, reinterpret_cast<WPARAM>(replyWindow.window()),
                            reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                            static_cast<UINT>(answerLimit.count()), &answer) != 0;
    if (!answered) return failure(tr("The running Lumivo did not answer in time."));
    const auto result = static_cast<LRESULT>(answer);
    if ((result & ~kExitCodeMask) != kCommandAnswered) {
        return failure(
            tr("The running Lumivo does not take commands; quit it and start this one."));
    }
    return CommandReply{static_cast<int>(result & kExitCodeMask), replyWindow.text().value_or("")};
}

bool RunningCopy::waitForEnd(std::chrono::milliseconds limit) const {
    // Without a handle there is nothing to wait on; the window going is the next best sign.
    if (!_process) return !IsWindow(_window);
    return WaitForSingleObject(_process.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

}  // namespace lumivo
