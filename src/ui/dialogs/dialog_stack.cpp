#include "ui/dialogs/dialog_stack.h"

#include <algorithm>

#include "ui/dialogs/dialog_window.h"

namespace lumivo {

DialogStack::DialogStack(HWND owner) : _owner(owner) {}

DialogStack::~DialogStack() = default;

DialogId DialogStack::open(DialogSpec spec, std::function<void()> onClosed) {
    const DialogId id = ++_lastId;
    _dialogs.push_back(std::make_unique<Dialog>(*this, id, std::move(spec), std::move(onClosed)));
    _dialogs.back()->show();
    return id;
}

void DialogStack::close(DialogId id) {
    const auto found = std::find_if(_dialogs.begin(), _dialogs.end(),
                                    [id](const auto& dialog) { return dialog->dialogId() == id; });
    if (found == _dialogs.end()) return;
    std::unique_ptr<Dialog> dialog = std::move(*found);
    _dialogs.erase(found);

    const bool hadFocus = dialog->contains(::GetFocus()) || !::GetFocus();
    const HWND previousFocus = dialog->previousFocus();
    std::function<void()> onClosed = dialog->takeOnClosed();
    ::ShowWindow(dialog->window(), SW_HIDE);
    dialog->postReap();
    _closing.push_back(std::move(dialog));

    if (hadFocus) _restoreFocus(previousFocus);
    // Last: the callback may open dialogs, close others, or end the page and this stack.
    if (onClosed) onClosed();
}

void DialogStack::closeTop() {
    if (!_dialogs.empty()) close(_dialogs.back()->dialogId());
}

bool DialogStack::isOpen(DialogId id) const {
    return std::any_of(_dialogs.begin(), _dialogs.end(),
                       [id](const auto& dialog) { return dialog->dialogId() == id; });
}

void DialogStack::update(DialogId id, std::wstring body, std::optional<double> progress) {
    for (const auto& dialog : _dialogs) {
        if (dialog->dialogId() == id) dialog->update(std::move(body), progress);
    }
}

std::size_t DialogStack::size() const { return _dialogs.size(); }

HWND DialogStack::topWindow() const {
    return _dialogs.empty() ? nullptr : _dialogs.back()->window();
}

void DialogStack::relayout() {
    // Lowest first: each barrier pictures the dialogs beneath it.
    for (const auto& dialog : _dialogs) dialog->layout();
}

void DialogStack::releaseBarriers() {
    for (const auto& dialog : _dialogs) dialog->releaseBarrier();
}

void DialogStack::_reap(const Dialog* dialog) {
    const auto found =
        std::find_if(_closing.begin(), _closing.end(),
                     [dialog](const auto& closing) { return closing.get() == dialog; });
    if (found != _closing.end()) _closing.erase(found);
}

void DialogStack::_restoreFocus(HWND saved) {
    // Back to where the focus was before the dialog opened, unless that is gone or now covered
    // by another dialog; then the top dialog or the page takes it.
    const bool savedUsable =
        saved && ::IsWindow(saved) && (_dialogs.empty() || _dialogs.back()->contains(saved));
    if (savedUsable) {
        ::SetFocus(saved);
    } else if (!_dialogs.empty()) {
        _dialogs.back()->focusFirstControl();
    } else {
        ::SetFocus(_owner);
    }
}

}  // namespace lumivo
