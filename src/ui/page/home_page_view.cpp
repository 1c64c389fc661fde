// How the page looks: its window, its painted texts and panels, and where its controls sit.
#include <string>

#include "core/i18n/translation.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/site_links.h"
#include "ui/brand.h"
#include "ui/buffered_painting.h"
#include "ui/dpi.h"
#include "ui/font_cache.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/page/home_page_state.h"
#include "ui/painter.h"
#include "win32/open_file_dialog.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

// The static is built on the first call, from the procedure passed then; later calls get the same
// object and their argument is ignored.
const win32::WindowClass& pageClass(WNDPROC procedure) {
    static const win32::WindowClass windowClass([&] {
        // No background brush is set, so clearing the window is left to _paint, which therefore
        // has to cover the page.
        WNDCLASSEXW description{};
        description.lpfnWndProc = procedure;
        description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        description.lpszClassName = L"LumivoHomePage";
        return description;
    }());
    return windowClass;
}

}  // namespace

UINT HomePage::State::_dpi() const { return dpiOf(_window.get()); }

// A hidden page paints nothing, and the tray is where it spends most of its time: what only
// painting needs is made again by the first paint after it shows.
void HomePage::State::onHidden() {
    _logo.release();
    _dialogs->releaseBarriers();
    if (_history) _history->releaseBarrier();
    FontCache::shared().clear();
}

void HomePage::State::_createWindow(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    // WS_EX_CONTROLPARENT lets Tab go into the page's controls, and WS_CLIPCHILDREN keeps the
    // page's own painting off them.
    createBoundWindow(pageClass(&BoundWindow::windowProc),
                      {.exStyle = WS_EX_CONTROLPARENT,
                       .title = L"Lumivo",
                       .style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       .bounds = client,
                       .parent = parent});
}

// Needs the window from _createWindow, as it is the parent of each panel. The handlers capture
// this, which holds because the state owns the panels.
void HomePage::State::_createControls() {
    HWND page = _window.get();
    _statusSection = std::make_unique<StatusSection>(page, [this] { _togglePower(); });
    _controls = std::make_unique<ControlsPanel>(
        page, _s(),
        ControlsPanel::Actions{[this](bool value) { _onStartup(value); },
                               [this](bool value) { _onBatteryToggle(value); }});
    _taskTimer = std::make_unique<TaskTimerPanel>(
        page, _s(),
        TaskTimerPanel::Actions{[this] { _startTask(); }, [this] { _stopTask(); },
                                [this](bool value) { _onTimerSound(value); },
                                [this] { _pickMusic(); }, [this] { _clearMusic(); },
                                [this] { _testSound(); }});
    // The file dialog is owned by the top-level window, not by this child window. A dialog set
    // through useFileDialog has to come after this, or the next line replaces it.
    _systemFileDialog = std::make_unique<win32::OpenFileDialog>(GetAncestor(page, GA_ROOT));
    _fileDialog = _systemFileDialog.get();
    _footer = std::make_unique<PageFooter>(
        page, PageFooter::Actions{[this] { _onQuit(); }, [this] { openOptions(); },
                                  [this] { openHistory(); }, [this] { openUrl(privacyPageUrl()); },
                                  [this] { openUrl(termsPageUrl()); },
                                  [this] {
                                      // The offer is an optional that is emptied once an update is
                                      // about to restart the program, so it is tested before use.
                                      if (_availableUpdate) _promptUpdate(*_availableUpdate);
                                  }});
    _layoutControls();
}

// Needs all four panels. It reads the DPI afresh, so creation, resizing and a change of DPI can
// share it.
void HomePage::State::_layoutControls() {
    const UINT dpi = _dpi();
    _statusSection->layout(dpi);
    _controls->layout(dpi);
    _taskTimer->layout(dpi);
    _footer->layout(dpi);
}

// Later fills cover earlier ones, so the order runs from the background up to the panels.
// Rectangles are passed unscaled, with the DPI given to the Painter.
void HomePage::State::_paint(HDC dc) {
    Painter painter(dc, _dpi());
    painter.fill(RECT{0, 0, layout::kWidth, layout::kHeight}, Brand::background);
    painter.fill(RECT{0, 0, layout::kStripeWidth, layout::kHeight}, Brand::accent);
    painter.fill(layout::kCard, Brand::panel);
    painter.frame(layout::kCard, Brand::border);
    _paintHeader(painter);
    _statusSection->paint(painter);
    _controls->paint(painter);
    _taskTimer->paint(painter);
    _footer->paint(painter);
}

void HomePage::State::_paintHeader(Painter& painter) {
    const RECT box = painter.scaled(layout::kLogo);
    if (const HBITMAP logo = _logo.get({box.right - box.left, box.bottom - box.top})) {
        painter.image(layout::kLogo, logo);
    }
    painter.text(layout::kTitle, L"LUMIVO", Brand::mono(12, {}, Brand::bold));
    painter.text(layout::kTagline, win32::widen(tr("stay lit · stay unlocked")),
                 Brand::mono(8, Brand::muted));
}

LRESULT HomePage::State::onMessage(UINT message, WPARAM wp, LPARAM lp) {
    const HWND hwnd = window();
    // The optional tells whether the message was handled, so a result of 0 also ends here.
    if (const auto painted = paintMessage(hwnd, message, wp, [this](HDC dc) { _paint(dc); })) {
        return *painted;
    }
    switch (message) {
        case WM_SETFOCUS:
            // The page itself takes no keys: its first control does.
            focusFirstControl();
            return 0;
        case WM_QUERYUISTATE:
            return uiState();
        case WM_UPDATEUISTATE:
            updateUiState(wp);
            return 0;
        case WM_SIZE:
        case WM_DPICHANGED_AFTERPARENT:
            // WM_SIZE can arrive while the window is still being created, before there are panels
            // or dialogs, and the history exists only once opened; hence the tests.
            if (_statusSection) _layoutControls();
            if (_history) _history->layout();
            if (_dialogs) _dialogs->relayout();
            // No erase is asked for, since _paint fills the background itself.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wp, lp);
    }
}

}  // namespace lumivo
