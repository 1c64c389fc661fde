#include "ui/dialogs/dialog_window.h"

#include "ui/accessibility/accessible_object.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

// Sent to a closed dialog's own window: destroy it once the message that closed it is done.
constexpr UINT kMsgReap = WM_APP + 1;
constexpr float kActionRadius96 = 4;

}  // namespace

DialogStack::Dialog::Dialog(DialogStack& stack, DialogId dialogId, DialogSpec spec,
                            std::function<void()> onClosed)
    : _stack(stack),
      _dialogId(dialogId),
      _spec(std::move(spec)),
      _onClosed(std::move(onClosed)),
      _previousFocus(::GetFocus()),
      _barrier(stack._owner) {
    static const win32::WindowClass dialogClass(describeClass(L"LumivoDialog"));
    // Created hidden; shown once the barrier has its picture.
    createWindow(dialogClass, stack._owner, 0, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    // New child windows start at the bottom of the z-order; a dialog covers everything.
    ::SetWindowPos(window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowTextW(window(), _spec.title.value_or(_spec.body).c_str());
    _createContent();
    _createActions();
    if (_spec.progress) _createProgressBar();
    layout();
}

void DialogStack::Dialog::_createContent() {
    // Created before the actions: child windows are walked by Tab in the order of creation.
    if (_spec.content) _content = _spec.content(window());
}

void DialogStack::Dialog::_createActions() {
    for (std::size_t i = 0; i < _spec.actions.size(); ++i) {
        const DialogAction& action = _spec.actions[i];
        auto button = std::make_unique<FlatButton>(FlatButton::CreateArgs{
            window(), static_cast<int>(i + 1), action.label,
            ButtonLook{std::nullopt, std::nullopt, action.style, kActionRadius96}});
        button->onClick = [onPressed = action.onPressed] {
            if (onPressed) onPressed();
        };
        button->setEnabled(action.enabled);
        button->setDescription(action.description);
        _actions.push_back(std::move(button));
    }
}

void DialogStack::Dialog::_createProgressBar() {
    // Numbered after the actions, whose ids are their positions.
    const int id = static_cast<int>(_spec.actions.size() + 1);
    _progress =
        std::make_unique<ProgressBar>(ProgressBar::CreateArgs{window(), id, *_spec.progress});
    // The bar is about what the body says; screen readers read it as the bar's name.
    ::SetWindowTextW(_progress->window(), _spec.body.c_str());
}

void DialogStack::Dialog::show() {
    ::ShowWindow(window(), SW_SHOWNA);
    focusFirstControl();
}

void DialogStack::Dialog::layout() {
    _arrange();
    _barrier.take(window());
    ::RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void DialogStack::Dialog::update(std::wstring body, std::optional<double> progress) {
    _spec.body = std::move(body);
    if (_progress) {
        if (progress) _progress->setValue(*progress);
        ::SetWindowTextW(_progress->window(), _spec.body.c_str());
    }
    if (!_spec.title) ::SetWindowTextW(window(), _spec.body.c_str());
    _arrange();
    ::RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void DialogStack::Dialog::_arrange() {
    RECT client{};
    ::GetClientRect(_stack._owner, &client);
    const UINT dpi = dpiOf(_stack._owner);
    const SIZE owner96{unscaleFrom(client.right, dpi), unscaleFrom(client.bottom, dpi)};
    place(RECT{0, 0, owner96.cx, owner96.cy}, dpi);

    const win32::UniqueDc measuring(::CreateCompatibleDC(nullptr));
    _layout = layOutDialog(_spec, owner96, Painter(measuring.get(), dpi), _content.get());
    if (_content && _layout.content) _content->place(*_layout.content, dpi);
    for (std::size_t i = 0; i < _actions.size(); ++i) _actions[i]->place(_layout.actions[i], dpi);
    if (_progress && _layout.progress) _progress->place(*_layout.progress, dpi);
}

void DialogStack::Dialog::focusFirstControl() {
    HWND first = _content ? _content->firstControl() : nullptr;
    // The chosen action, unless it is disabled: then the first one that is not.
    if (!first && _spec.focusedAction < _actions.size() &&
        _actions[_spec.focusedAction]->isEnabled()) {
        first = _actions[_spec.focusedAction]->window();
    }
    for (std::size_t i = 0; !first && i < _actions.size(); ++i) {
        if (_actions[i]->isEnabled()) first = _actions[i]->window();
    }
    ::SetFocus(first ? first : window());
}

bool DialogStack::Dialog::contains(HWND other) const {
    return other && (other == window() || ::IsChild(window(), other));
}

void DialogStack::Dialog::postReap() { ::PostMessageW(window(), kMsgReap, 0, 0); }

LRESULT DialogStack::Dialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        // Without a title the body names the dialog, and is not read twice.
        return AccessibleFacts{.role = ROLE_SYSTEM_DIALOG,
                               .name = _spec.title.value_or(_spec.body),
                               .description = _spec.title ? _spec.body : std::wstring{}};
    };
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            _barrierPressed = !_inCard(lParam);
            return 0;
        case WM_LBUTTONUP: {
            // Only a click that began on this barrier counts, not the end of one that closed
            // a dialog above.
            const bool barrierClick = std::exchange(_barrierPressed, false) && !_inCard(lParam);
            if (barrierClick && _spec.barrierDismissible) _stack.close(_dialogId);
            return 0;
        }
        case WM_KEYDOWN:
            _onKeyDown(wParam);
            return 0;
        case WM_SETFOCUS:
            if (_content || !_actions.empty()) focusFirstControl();
            return 0;
        case WM_COMMAND:
            // The dialog manager's Escape.
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) _onKeyDown(VK_ESCAPE);
            return 0;
        case WM_NEXTDLGCTL:
            // The dialog manager's Tab and arrow keys; the focus stays in the dialog.
            _focusNext(wParam, lParam);
            return 0;
        case kMsgReap:
            _stack._reap(this);  // destroys this dialog: nothing may follow
            return 0;
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void DialogStack::Dialog::_onKeyDown(WPARAM key) {
    const bool backwards = key == VK_LEFT || key == VK_UP ||
                           (key == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
    switch (key) {
        case VK_ESCAPE:
            if (_spec.barrierDismissible) _stack.close(_dialogId);
            return;
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Focus moves between the dialog's controls and never leaves the dialog.
            if (const HWND next = ::GetNextDlgTabItem(window(), ::GetFocus(), backwards)) {
                ::SetFocus(next);
            }
            return;
        default:
            return;
    }
}

void DialogStack::Dialog::_focusNext(WPARAM which, LPARAM isHandle) {
    const HWND next = isHandle ? reinterpret_cast<HWND>(which)
                               : ::GetNextDlgTabItem(window(), ::GetFocus(), which != 0);
    if (next && contains(next)) ::SetFocus(next);
}

bool DialogStack::Dialog::_inCard(LPARAM mousePosition) const {
    const POINT at{static_cast<short>(LOWORD(mousePosition)),
                   static_cast<short>(HIWORD(mousePosition))};
    const RECT card = scaleTo(_layout.card, dpi());
    return ::PtInRect(&card, at) != FALSE;
}

void DialogStack::Dialog::paint(HDC dc) {
    _barrier.paint(dc, dpi(), clientRect(), window());
    Painter painter(dc, dpi());
    painter.roundRect(_layout.card, kDialogCornerRadius96, Brand::panel, Brand::border);
    if (_spec.title && _layout.title) {
        painter.paragraph(*_layout.title, *_spec.title, _spec.titleStyle);
    }
    painter.paragraph(_layout.body, _spec.body, _spec.bodyStyle);
    if (_content) _content->paint(painter);
}

}  // namespace lumivo
