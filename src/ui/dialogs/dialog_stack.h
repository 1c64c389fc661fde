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

struct DialogAction {
    std::wstring label;
    TextStyle style;
    std::function<void()> onPressed;  // the owner decides whether the dialog closes
};

// An alert over the page: `panel` card with an optional title, a body and a row of flat text
// actions at the bottom right, over a barrier that covers the whole page.
struct DialogSpec {
    std::optional<std::wstring> title;
    TextStyle titleStyle = Brand::mono(14, {}, Brand::bold);
    std::wstring body;
    TextStyle bodyStyle = Brand::mono(12);
    std::vector<DialogAction> actions;
    bool barrierDismissible = true;  // a click outside the card closes it without an action
};

using DialogId = std::uint64_t;

// The page's open dialogs, newest on top. Each is a real window over the owner's client area;
// input to what lies beneath is blocked while any dialog is open.
class DialogStack {
public:
    explicit DialogStack(HWND owner);
    ~DialogStack();
    DialogStack(const DialogStack&) = delete;
    DialogStack& operator=(const DialogStack&) = delete;

    // Opens a dialog on top; onClosed runs once when it closes, however that happens.
    DialogId open(DialogSpec spec, std::function<void()> onClosed = {});
    void close(DialogId id);
    void closeTop();
    bool isOpen(DialogId id) const;
    std::size_t size() const;
    // The top dialog's window, for tests and focus.
    HWND topWindow() const;
    // Re-lays out every dialog after the owner's size or DPI changed.
    void relayout();

private:
    class Dialog;
    HWND _owner;
    std::vector<std::unique_ptr<Dialog>> _dialogs;
    DialogId _lastId = 0;
};

}  // namespace lumivo
