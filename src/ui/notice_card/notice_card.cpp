/*
 * Shows a short text on a small topmost card near the taskbar for two seconds, then fades it out
 * and destroys its window. A call to show() creates the window or takes over the one still up,
 * fits it to the text and starts the timing again. From there two timers drive the card through
 * the message handler: one ends the full display, the other lowers the opacity step by step. The
 * text is kept in a member because painting and screen reader queries need it after show() has
 * returned.
 */
#include "ui/notice_card/notice_card.h"

#include <shellapi.h>

#include <optional>

#include "core/notice_placement.h"
#include "ui/animations.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/font_cache.h"
#include "ui/painter.h"
#include "ui/palette.h"

namespace lumivo {

namespace {

constexpr UINT_PTR kShownTimer = 1;
constexpr UINT_PTR kFadeTimer = 2;
constexpr UINT kShownMs = 2000;
constexpr UINT kFadeStepMs = 25;
// With 25 ms a step, the fade takes about 200 ms.
constexpr int kFadeSteps = 8;

// In 96-DPI units.
constexpr int kWidth96 = 300;
constexpr int kPadding96 = 14;
constexpr int kAccentBar96 = 4;
constexpr int kMargin96 = 12;
constexpr TextStyle kTextStyle = Brand::mono(10, Brand::textPrimary, Brand::bold);

// A card above every window that can neither be activated nor hit: clicks reach what is below.
constexpr DWORD kExStyle =
    WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT;

// Resolves the colour through the active palette, then drops the alpha and reorders the bytes:
// ARGB 0xFF112233 becomes RGB(0x11, 0x22, 0x33), stored as 0x00332211.
COLORREF colorRefOf(std::uint32_t brandColour) {
    const std::uint32_t argb = Palette::active().resolve(brandColour);
    return RGB(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
}

TaskbarEdge edgeOf(UINT appBarEdge) {
    switch (appBarEdge) {
        case ABE_LEFT:
            return TaskbarEdge::left;
        case ABE_TOP:
            return TaskbarEdge::top;
        case ABE_RIGHT:
            return TaskbarEdge::right;
        default:
            return TaskbarEdge::bottom;
    }
}

// The taskbar's monitor and edge; the primary monitor's bottom where there is no taskbar.
struct TaskbarPlace {
    HMONITOR monitor;
    TaskbarEdge edge;
};

TaskbarPlace taskbarPlace() {
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &bar) && bar.hWnd) {
        return {MonitorFromWindow(bar.hWnd, MONITOR_DEFAULTTOPRIMARY), edgeOf(bar.uEdge)};
    }
    // The point 0, 0 always lies on the primary monitor, whose top left corner is the origin of
    // the screen coordinates.
    return {MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), TaskbarEdge::bottom};
}

// MulDiv rounds to the nearest pixel: 14 units at 120 DPI are 17.5 and give 18.
int scaled(int v96, UINT dpi) { return MulDiv(v96, static_cast<int>(dpi), 96); }

}  // namespace

WNDCLASSEXW NoticeCard::_description() {
    WNDCLASSEXW description{};
    description.lpfnWndProc = &BoundWindow::windowProc;
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = kClassName;
    return description;
}

NoticeCard::NoticeCard() : _windowClass(_description()) {}

// Destroys the window while the members its messages may use, and the window class, still exist.
NoticeCard::~NoticeCard() { destroyWindow(); }

// Returns false only when no window could be created. A card still up is reused, even halfway
// through its fade: the fade timer is stopped and the opacity set back to full.
bool NoticeCard::show(const std::wstring& text) {
    _text = text;
    if (!shown() && !_create()) return false;
    KillTimer(window(), kFadeTimer);
    _fadeStepsLeft = 0;
    // A layered window stays invisible until its attributes are set, so a new card needs this call
    // as much as a fading one.
    SetLayeredWindowAttributes(window(), 0, 255, LWA_ALPHA);
    SetWindowTextW(window(), _text.c_str());
    _place();
    SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(window(), nullptr, FALSE);
    // Setting a timer whose id is already running replaces it, so a new text gets its full two
    // seconds.
    SetTimer(window(), kShownTimer, kShownMs, nullptr);
    // Sent last, when the text and the position that a screen reader may ask for are in place.
    NotifyWinEvent(EVENT_SYSTEM_ALERT, window(), OBJID_CLIENT, CHILDID_SELF);
    return true;
}

bool NoticeCard::_create() {
    return createBoundWindow(_windowClass, {.exStyle = kExStyle, .style = WS_POPUP});
}

// On the taskbar's monitor, at that monitor's scale, tall enough for the text.
void NoticeCard::_place() {
    const TaskbarPlace taskbar = taskbarPlace();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(taskbar.monitor, &monitor);
    const RECT& work = monitor.rcWork;
    // Moved onto that monitor first: only there does the window know its DPI.
    SetWindowPos(window(), nullptr, work.left, work.top, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
    const UINT dpi = GetDpiForWindow(window());

    const int width = scaled(kWidth96, dpi);
    // Leaves out the padding on both sides and the accent bar: at 96 DPI 300 - (28 + 4) = 268
    // pixels, at 144 DPI 450 - 48 = 402.
    const int textWidth = width - scaled(2 * kPadding96 + kAccentBar96, dpi);
    RECT textRect{0, 0, textWidth, 0};
    {
        // The font is selected after the DC is obtained, so at the end of the block it is let go
        // first and the DC after it.
        const win32::WindowDc dc(window());
        const SelectedObject font(dc.get(), FontCache::shared().font(kTextStyle, dpi, _text));
        DrawTextW(dc.get(), _text.c_str(), static_cast<int>(_text.size()), &textRect,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    // DT_CALCRECT has moved the rectangle's bottom to the height of the wrapped text; only that
    // value is used, the card's width stays fixed.
    const int height = textRect.bottom + scaled(2 * kPadding96, dpi);
    const ScreenRect placed =
        noticePlacement({work.left, work.top, work.right, work.bottom}, taskbar.edge,
                        {width, height}, scaled(kMargin96, dpi));
    SetWindowPos(window(), nullptr, placed.left, placed.top, placed.width(), placed.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void NoticeCard::_paint(HDC dc) {
    const UINT dpi = GetDpiForWindow(window());
    RECT client{};
    GetClientRect(window(), &client);
    const win32::UniqueBrush panel(CreateSolidBrush(colorRefOf(Brand::panel)));
    const win32::UniqueBrush border(CreateSolidBrush(colorRefOf(Brand::border)));
    const win32::UniqueBrush accent(CreateSolidBrush(colorRefOf(Brand::accent)));
    FillRect(dc, &client, panel.get());
    FrameRect(dc, &client, border.get());
    // Starts one pixel in on three sides so that the border stays visible around it.
    RECT bar{client.left + 1, client.top + 1, client.left + 1 + scaled(kAccentBar96, dpi),
             client.bottom - 1};
    FillRect(dc, &bar, accent.get());

    // Has to stay as wide as the text width measured in _place(), or lines could wrap differently
    // and be cut off. At 96 DPI the bar ends at 5, so the text runs from 5 + 14 - 1 = 18 to 300 -
    // 14 = 286, which is 268 again.
    RECT textRect{bar.right + scaled(kPadding96, dpi) - 1, scaled(kPadding96, dpi),
                  client.right - scaled(kPadding96, dpi), client.bottom - scaled(kPadding96, dpi)};
    const SelectedObject font(dc, FontCache::shared().font(kTextStyle, dpi, _text));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colorRefOf(kTextStyle.color));
    DrawTextW(dc, _text.c_str(), static_cast<int>(_text.size()), &textRect,
              DT_WORDBREAK | DT_NOPREFIX | readingOrderFlag());
}

void NoticeCard::_fadeStep() {
    // Counts down from 8: the first tick sets the opacity to 255 * 7 / 8 = 223, the seventh to 31,
    // and the eighth destroys the window, which takes the fade timer with it.
    if (--_fadeStepsLeft <= 0) {
        destroyWindow();
        return;
    }
    SetLayeredWindowAttributes(window(), 0, static_cast<BYTE>(255 * _fadeStepsLeft / kFadeSteps),
                               LWA_ALPHA);
}

LRESULT NoticeCard::onMessage(UINT message, WPARAM wp, LPARAM lp) {
    if (const auto answered = answerAccessibility(
            window(), message, wp, lp,
            [this] { return AccessibleFacts{.role = ROLE_SYSTEM_ALERT, .name = _text}; },
            nullptr)) {
        return *answered;
    }
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_ERASEBKGND:
            // Reports the background as erased, since _paint() fills the whole client area itself;
            // erasing first could flicker.
            return 1;
        case WM_PAINT: {
            const PaintScope paint(window());
            _paint(paint.dc());
            return 0;
        }
        case WM_TIMER:
            if (wp == kShownTimer) {
                // Windows timers repeat until they are killed; left running, this one would start
                // the fade over.
                KillTimer(window(), kShownTimer);
                // Without animations the card goes at once, and nothing may use the window after
                // that.
                if (!animationsWanted()) {
                    destroyWindow();
                    return 0;
                }
                _fadeStepsLeft = kFadeSteps;
                SetTimer(window(), kFadeTimer, kFadeStepMs, nullptr);
            } else if (wp == kFadeTimer) {
                _fadeStep();
            }
            return 0;
        default:
            return defaultHandling(message, wp, lp);
    }
}

}  // namespace lumivo
