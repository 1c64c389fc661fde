#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ui/dialogs/barrier_picture.h"
#include "ui/dialogs/dialog_content.h"
#include "ui/dialogs/dialog_layout.h"
#include "ui/dialogs/dialog_stack.h"
#include "ui/widgets/flat_button.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/widget.h"
#include "win32/unique_handle.h"

namespace lumivo {

// One open dialog: a window over the owner's whole client area that shows a dimmed picture of
// the page as its barrier, the card, and the action buttons as child windows.
class DialogStack::Dialog final : public Widget {
public:
    Dialog(DialogStack& stack, DialogId dialogId, DialogSpec spec, std::function<void()> onClosed);

    DialogId dialogId() const { return _dialogId; }
    // The window that had the focus when the dialog opened.
    HWND previousFocus() const { return _previousFocus; }
    std::function<void()> takeOnClosed() { return std::exchange(_onClosed, {}); }

    void show();
    void layout();
    void update(std::wstring body, std::optional<double> progress);
    void releaseBarrier() { _barrier.release(); }
    // Gives the keyboard to the content's first control, else to the first action.
    void focusFirstControl();
    bool contains(HWND window) const;
    // Asks for destruction once the messages already queued for the dialog are done; if that
    // cannot be posted, the window lives on hidden until the stack goes away.
    void postReap();

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void _createContent();
    void _createActions();
    void _createProgressBar();
    // Places the card and its controls for the owner's size, keeping the barrier's picture.
    void _arrange();
    void paint(HDC dc) override;
    bool _inCard(LPARAM mousePosition) const;
    void _onKeyDown(WPARAM key);
    // Moves the focus to the control WM_NEXTDLGCTL names, inside this dialog only.
    void _focusNext(WPARAM which, LPARAM isHandle);

    DialogStack& _stack;
    DialogId _dialogId;
    DialogSpec _spec;
    std::function<void()> _onClosed;
    HWND _previousFocus;
    std::unique_ptr<DialogContent> _content;
    std::vector<std::unique_ptr<FlatButton>> _actions;
    std::unique_ptr<ProgressBar> _progress;
    DialogLayout _layout;
    BarrierPicture _barrier;
    bool _barrierPressed = false;
};

}  // namespace lumivo
