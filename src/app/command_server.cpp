#include "app/command_server.h"

#include <cwchar>
#include <string>
#include <variant>

#include "core/app_command_payload.h"
#include "core/i18n/translation.h"

namespace lumivo {

namespace {

// The sender waits for the reply while it waits for the answer; this only bounds a hang.
constexpr UINT kReplyLimitMs = 5000;

constexpr std::string_view kUnreadable = translatable("Lumivo could not read the command.\n");

// A class name too long for the buffer is cut short, but at 63 characters it still cannot equal
// the much shorter kCommandReplyClass.
bool isReplyWindow(HWND window) {
    wchar_t className[64] = {};
    return IsWindow(window) && GetClassNameW(window, className, 64) > 0 &&
           std::wcscmp(className, kCommandReplyClass) == 0;
}

void sendReply(HWND self, HWND replyWindow, const std::string& text) {
    // A reply that could not be shown whole is better not shown at all.
    if (text.empty() || !isShowableReply(text)) return;
    COPYDATASTRUCT data{kReplyMagic, static_cast<DWORD>(text.size()),
                        const_cast<char*>(text.data())};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(replyWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                        reinterpret_cast<LPARAM>(&data), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                        kReplyLimitMs, &ignored);
}

CommandReply replyTo(const COPYDATASTRUCT& data,
                     const std::function<CommandReply(const AppCommand&)>& run) {
    const std::string_view payload(static_cast<const char*>(data.lpData), data.cbData);
    const auto arguments = decodeCommandArguments(payload);
    if (!arguments) return {app_exit::kError, tr(kUnreadable)};
    const auto parsed = parseAppCommand(*arguments);
    if (const auto* error = std::get_if<AppCommandError>(&parsed)) {
        return {app_exit::kError, appCommandErrorText(*error)};
    }
    try {
        return run(std::get<AppCommand>(parsed));
    } catch (const std::exception& error) {
        // The sender is told; the program goes on as after any failed action.
        return {app_exit::kError,
                fill(tr("Lumivo could not do that: {error}\n"), {{"error", error.what()}})};
    }
}

}  // namespace

LRESULT answerCommandMessage(HWND self, WPARAM wp, LPARAM lp,
                             const std::function<CommandReply(const AppCommand&)>& run) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    const HWND replyWindow = reinterpret_cast<HWND>(wp);
    if (!data || data->dwData != kCommandMagic || !isReplyWindow(replyWindow)) return FALSE;
    if (data->cbData > kMaxCommandPayloadBytes || (data->cbData > 0 && !data->lpData)) {
        sendReply(self, replyWindow, tr(kUnreadable));
        return kCommandAnswered | app_exit::kError;
    }
    const CommandReply reply = replyTo(*data, run);
    sendReply(self, replyWindow, reply.text);
    return kCommandAnswered | (reply.exitCode & kExitCodeMask);
}

}  // namespace lumivo
