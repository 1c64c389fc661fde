#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/brand.h"

namespace lumivo {

class DialogContent;

struct DialogAction {
    std::wstring label;
    TextStyle style;
    std::function<void()> onPressed;  // the owner decides whether the dialog closes
    bool enabled = true;
    std::wstring description{};  // what screen readers say besides the label; blank: nothing
};

// An alert over the page: `panel` card with an optional title, a body and a row of flat text
// actions at the bottom right, over a barrier that covers the whole page.
struct DialogSpec {
    std::optional<std::wstring> title;
    TextStyle titleStyle = Brand::mono(14, {}, Brand::bold);
    std::wstring body;
    TextStyle bodyStyle = Brand::mono(12);
    std::vector<DialogAction> actions;
    // The action the keyboard starts on when there is no content: the one Enter should press.
    std::size_t focusedAction = 0;
    bool barrierDismissible = true;  // a click outside the card, or Escape, closes it
    // A progress bar in `accent` under the body, filled to this fraction; none: no bar.
    std::optional<double> progress;
    // Controls between the body and the actions, made for the dialog's window; none: none.
    std::function<std::unique_ptr<DialogContent>(HWND dialog)> content;
};

using DialogId = std::uint64_t;

// The page's open dialogs, newest on top. Each is a real window over the owner's client area
// (class "LumivoDialog"; its action buttons have the control ids 1, 2, 3... in order). Input to
// what lies beneath is blocked while any dialog is open, and the keyboard focus is in the top
// dialog. The owner should have WS_CLIPCHILDREN, and its controls WS_CLIPSIBLINGS (Widget's
// have), so that nothing of the page paints over a dialog.
class DialogStack {
public:
    explicit DialogStack(HWND owner);
    ~DialogStack();
    DialogStack(const DialogStack&) = delete;
    DialogStack& operator=(const DialogStack&) = delete;

    // Opens a dialog on top; onClosed runs once when it closes, by an action's close() or a
    // click on the barrier. Dialogs still open when the stack goes away just vanish: a program
    // that ends has not closed them (the onboarding dialog comes back at the next start).
    DialogId open(DialogSpec spec, std::function<void()> onClosed = {});
    // Closing is safe from inside the dialog's own actions: the dialog disappears at once and
    // its window is destroyed once the current message is done.
    void close(DialogId id);
    void closeTop();
    bool isOpen(DialogId id) const;
    // Shows a new body and, for a dialog with a progress bar, a new fraction.
    void update(DialogId id, std::wstring body, std::optional<double> progress = std::nullopt);
    std::size_t size() const;
    // The top dialog's window, for tests and focus.
    HWND topWindow() const;
    // Re-lays out every dialog after the owner's size or DPI changed; this also takes a fresh
    // picture of the page for the barriers.
    void relayout();
    // The window went out of sight: the barriers' pictures of the page go until the next paint.
    void releaseBarriers();

private:
    class Dialog;

    void _reap(const Dialog* dialog);
    void _restoreFocus(HWND saved);

    HWND _owner;
    std::vector<std::unique_ptr<Dialog>> _dialogs;
    // Closed but not yet destroyed: their windows may still be in the middle of a message.
    std::vector<std::unique_ptr<Dialog>> _closing;
    DialogId _lastId = 0;
};

}  // namespace lumivo
