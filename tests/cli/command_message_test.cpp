// The running copy's window takes WM_COPYDATA from any program on the desktop. Only a command in
// the exact shape a second start sends is read, and only commands the command line knows run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_protocol.h"
#include "cli_fixture.h"
#include "win32/window_class.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono_literals;

// A window that collects replies, registered under a class name of the test's choosing.
class ReplyCatcher {
public:
    // The class must exist before its window, so _class is declared above _window: members are
    // built in that order and destroyed in reverse. HWND_MESSAGE makes a message-only window,
    // which is never shown and which EnumWindows does not find.
    explicit ReplyCatcher(const wchar_t* className)
        : _class([&] {
              WNDCLASSEXW description{};
              description.lpfnWndProc = &ReplyCatcher::procedure;
              description.lpszClassName = className;
              return description;
          }()),
          _window(CreateWindowExW(0, _class.name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  _class.instance(), nullptr)) {
        // Until this line the user data is null, so messages that arrive while CreateWindowExW
        // runs go to DefWindowProcW. From here on the window holds this object's address, so the
        // catcher must stay where it was built.
        SetWindowLongPtrW(_window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    HWND window() const { return _window.get(); }
    std::optional<std::string> reply;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<ReplyCatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message != WM_COPYDATA || !self) return DefWindowProcW(window, message, wp, lp);
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (data->dwData == kReplyMagic) {
            // The sender's block can be read only while this message is handled, so the bytes are
            // copied, by their count and not up to a NUL.
            self->reply = std::string(static_cast<const char*>(data->lpData), data->cbData);
        }
        return TRUE;
    }

    win32::WindowClass _class;
    win32::UniqueWindow _window;
};

struct Sent {
    LRESULT answer;
    std::optional<std::string> reply;
};

// SMTO_NORMAL lets this thread handle incoming sent messages while it waits, so a reply sent to
// the catcher's window in the meantime passes through procedure() before the call returns. That is
// why from.reply is read straight afterwards, without a message loop.
Sent sendCopyData(HWND target, const ReplyCatcher& from, ULONG_PTR magic,
                  const std::string& payload) {
    COPYDATASTRUCT data{magic, static_cast<DWORD>(payload.size()),
                        const_cast<char*>(payload.data())};
    // Stays 0 on a timeout, the same value as FALSE, so whether an answer came at all is checked
    // separately.
    DWORD_PTR answer = 0;
    const bool answered =
        SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(from.window()),
                            reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 30000, &answer) != 0;
    EXPECT_TRUE(answered) << "the running copy must answer";
    return {static_cast<LRESULT>(answer), from.reply};
}

TEST_F(CliTest, TheRunningCopyReadsOnlyCommandsShapedAsASecondStartSendsThem) {
    startRunningCopy({"--tray"});
    const auto windows = windowsOfClass(kMainWindowClass);
    ASSERT_EQ(windows.size(), 1u);
    const HWND target = windows.front();
    const std::string settings = settingsBytes();

    // Payloads with a NUL inside are given with their length, since a string made from the literal
    // alone would stop at the first NUL. The refused command is 4 + 1 + 1 + 1 = 7 bytes: --on,
    // NUL, 0, NUL. Its literal is split because a backslash followed by two zeros would be read as
    // one octal escape.
    const struct {
        const char* what;
        ULONG_PTR magic;
        std::string payload;
        LRESULT answer;
        std::optional<std::string> reply;
    } cases[] = {
        {"someone else's data", 0x1234, std::string("--on\0", 5), FALSE, std::nullopt},
        {"not UTF-8", kCommandMagic, std::string("--on\0\xff\0", 7), kCommandAnswered | 2,
         "Lumivo could not read the command."},
        {"no terminating NUL", kCommandMagic, "--on", kCommandAnswered | 2,
         "Lumivo could not read the command."},
        {"too large", kCommandMagic, std::string(5000, 'a') + '\0', kCommandAnswered | 2,
         "Lumivo could not read the command."},
        {"a command the command line refuses", kCommandMagic,
         std::string("--on\0"
                     "0\0",
                     7),
         kCommandAnswered | 2, "--on takes 1 to 100000 minutes, not '0'."},
        {"an argument with escape codes", kCommandMagic, std::string("\x1b[2J\0", 5),
         kCommandAnswered | 2, "Unknown command '?[2J'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplyCatcher catcher(kCommandReplyClass);
        const Sent sent = sendCopyData(target, catcher, c.magic, c.payload);
        EXPECT_EQ(sent.answer, c.answer);
        EXPECT_EQ(sent.reply.has_value(), c.reply.has_value());
        if (sent.reply && c.reply) {
            EXPECT_EQ(firstLine(*sent.reply), *c.reply);
        }
    }

    // A reply window of another kind gets nothing, and the command is not run.
    const ReplyCatcher stranger(L"NotALumivoReplyWindow");
    // The payload is a well-formed command, so only the class of the reply window is left as the
    // reason for the refusal.
    const Sent sent = sendCopyData(target, stranger, kCommandMagic, std::string("--on\0", 5));
    EXPECT_EQ(sent.answer, FALSE);
    EXPECT_FALSE(sent.reply);

    const CommandResult status = run({"--status"});
    EXPECT_EQ(status.out, "OFF\n") << "none of it turned Lumivo on";
    EXPECT_EQ(settingsBytes(), settings);
    EXPECT_TRUE(historyBytes().empty());
}

}  // namespace
}  // namespace lumivo::testing
