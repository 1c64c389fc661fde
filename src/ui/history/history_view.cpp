/*
 * Builds the history panel's child windows once and then reuses them: opening fills them with new
 * texts, places them over the owner and shows the window, and closing only hides it again. One
 * layout routine converts the owner's client area to 96-DPI units and sets the card rectangle,
 * which both painting and the mouse hit test read. The focus held before opening is remembered so
 * that closing can give it back. The painting here covers the dimmed background, the card, its
 * title and the captions; the chart, texts and button are child windows.
 */
#include "ui/history/history_view.h"

#include <algorithm>
#include <string>

#include "core/history_texts.h"
#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/dialogs/dialog_layout.h"
#include "ui/dpi.h"
#include "ui/painter.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

// The card's parts in 96-DPI units, from the card's top left corner.
constexpr int kMargin96 = 12;
constexpr int kInset96 = 14;
constexpr int kTitleTop96 = 12;
constexpr int kTitleHeight96 = 18;
constexpr int kChartCaptionTop96 = 38;
constexpr int kCaptionHeight96 = 14;
constexpr int kChartTop96 = 56;
constexpr int kChartHeight96 = 168;
// The offsets from here on build on each other: the totals start at 56 + 168 + 8 = 232, the list
// caption at 232 + 2 * 17 + 10 = 276 and the rows at 276 + 14 + 4 = 294. A taller chart therefore
// pushes the totals and the list down, while CLOSE is measured from the card's bottom.
constexpr int kTotalsTop96 = kChartTop96 + kChartHeight96 + 8;
constexpr int kTotalHeight96 = 17;
constexpr int kListCaptionTop96 = kTotalsTop96 + 2 * kTotalHeight96 + 10;
constexpr int kRowsTop96 = kListCaptionTop96 + kCaptionHeight96 + 4;
constexpr int kRowHeight96 = 19;
constexpr int kCloseHeight96 = 26;

const TextStyle kTitleStyle = Brand::mono(14, {}, Brand::bold);
const TextStyle kCaptionStyle = Brand::mono(8, Brand::accent, Brand::bold);

std::wstring lineOf(const std::string& utf8) { return win32::widen(utf8); }

}  // namespace

HistoryView::HistoryView(HWND owner, int id) : _owner(owner), _barrier(owner) {
    // A function-local static: the class is set up by the first view constructed and shared by
    // later ones.
    static const win32::WindowClass viewClass(describeClass(L"LumivoHistoryView"));
    createWindow(viewClass, owner, id, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
    ::SetWindowTextW(window(), win32::widen(tr("History")).c_str());
    _createControls();
    // Has to follow _createControls(), because it places every control through its pointer.
    _arrange();
}

void HistoryView::_createControls() {
    const HWND view = window();
    _chart = std::make_unique<HistoryChart>(view, kChartId);
    const TextStyle total = Brand::mono(10, Brand::textPrimary);
    _weekTotal = std::make_unique<TextLabel>(TextLabel::CreateArgs{view, kWeekTotalId, L"", total});
    _longest = std::make_unique<TextLabel>(TextLabel::CreateArgs{view, kLongestId, L"", total});
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        _rows[i] = std::make_unique<TextLabel>(TextLabel::CreateArgs{
            view, kFirstSessionRowId + static_cast<int>(i), L"", Brand::mono(9, Brand::muted)});
    }
    _closeButton = std::make_unique<FlatButton>(FlatButton::CreateArgs{
        view, kCloseId, win32::widen(tr("CLOSE")),
        ButtonLook{std::nullopt, std::nullopt, Brand::mono(11, Brand::accent, Brand::bold), 4}});
    _closeButton->onClick = [this] { close(); };
}

void HistoryView::open(const HistorySummary& summary, const LocalCalendar& calendar) {
    // Comes before the isOpen() check, so that calling open() on a view already showing still
    // refreshes its content but leaves the remembered focus alone.
    update(summary, calendar);
    if (isOpen()) return;
    // Read before CLOSE takes the keyboard below, otherwise close() would have nothing outside the
    // view to return to.
    _previousFocus = ::GetFocus();
    // New child windows start at the bottom of the z-order; the view covers the whole page.
    ::SetWindowPos(window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The owner may have changed size or DPI while the view was hidden, so it is placed anew
    // before it appears.
    layout();
    ::ShowWindow(window(), SW_SHOWNA);
    ::SetFocus(_closeButton->window());
}

void HistoryView::update(const HistorySummary& summary, const LocalCalendar& calendar) {
    _chart->setDays(summary.days);
    _weekTotal->setText(lineOf(weekTotalText(summary)));
    _longest->setText(lineOf(longestSessionText(summary, calendar)));
    // Goes through every row, not just the filled ones, so that rows left from a longer list are
    // cleared. With two sessions, rows 0 and 1 get text and the others are hidden; with none, row
    // 0 carries the placeholder instead.
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        std::wstring text;
        if (i < summary.recent.size()) {
            text = lineOf(sessionRowText(summary.recent[i], calendar));
        } else if (i == 0) {
            text = win32::widen(tr("No sessions recorded yet."));
        }
        _rows[i]->setText(text);
        // An empty row is no text at all for a screen reader.
        ::ShowWindow(_rows[i]->window(), text.empty() ? SW_HIDE : SW_SHOWNA);
    }
}

void HistoryView::close() {
    if (!isOpen()) return;
    // Taken before the window is hidden, since hiding can change the focus. GetFocus() gives null
    // when no window of this thread has the keyboard, and that counts as having had it; focus on
    // some other window of the thread is left where it is.
    const bool hadFocus =
        ::GetFocus() == nullptr || ::GetFocus() == window() || ::IsChild(window(), ::GetFocus());
    ::ShowWindow(window(), SW_HIDE);
    _barrier.release();
    if (!hadFocus) return;
    const HWND previous = std::exchange(_previousFocus, nullptr);
    // The remembered window may have been destroyed or hidden in the meantime, and one inside this
    // view is hidden by now; in those cases the owner gets the keyboard.
    const bool usable = previous && ::IsWindow(previous) && ::IsWindowVisible(previous) &&
                        previous != window() && !::IsChild(window(), previous);
    ::SetFocus(usable ? previous : _owner);
}

// IsWindowVisible() also asks for every parent to be visible, so this is false while the owner is
// hidden, even if close() was not called.
bool HistoryView::isOpen() const { return ::IsWindowVisible(window()) != FALSE; }

void HistoryView::layout() {
    _arrange();
    _barrier.take(window());
    ::RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Computes in 96-DPI units and leaves the scaling to place(). An owner of 570 x 930 pixels at 144
// DPI is 380 x 620 units; the card is then 12, 12, 368, 608, its content runs from x = 26 to 354
// and the chart from y = 68 to 236.
void HistoryView::_arrange() {
    RECT client{};
    ::GetClientRect(_owner, &client);
    const UINT dpi = dpiOf(_owner);
    const SIZE owner96{unscaleFrom(client.right, dpi), unscaleFrom(client.bottom, dpi)};
    place(RECT{0, 0, owner96.cx, owner96.cy}, dpi);

    _card = RECT{kMargin96, kMargin96, owner96.cx - kMargin96, owner96.cy - kMargin96};
    const int left = _card.left + kInset96;
    const int right = _card.right - kInset96;
    const auto at = [&](int top, int height) {
        return RECT{left, _card.top + top, right, _card.top + top + height};
    };
    _chart->place(at(kChartTop96, kChartHeight96), dpi);
    _weekTotal->place(at(kTotalsTop96, kTotalHeight96), dpi);
    _longest->place(at(kTotalsTop96 + kTotalHeight96, kTotalHeight96), dpi);
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        _rows[i]->place(at(kRowsTop96 + static_cast<int>(i) * kRowHeight96, kRowHeight96), dpi);
    }
    const int closeWidth = _closeButton->naturalWidth96() + 8;
    // The button sits 4 units lower than the side inset would put it: with the card's bottom at
    // 608 it spans 572 to 598.
    const int closeBottom = _card.bottom - kInset96 + 4;
    _closeButton->place(RECT{right - closeWidth, closeBottom - kCloseHeight96, right, closeBottom},
                        dpi);
}

LRESULT HistoryView::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The description is put together from the labels' own texts, so it matches what is on screen.
    const auto describe = [this] {
        const std::string totals =
            fill(tr("{week_total}. {longest}."), {{"week_total", win32::narrow(_weekTotal->text())},
                                                  {"longest", win32::narrow(_longest->text())}});
        return AccessibleFacts{.role = ROLE_SYSTEM_DIALOG,
                               .name = win32::widen(tr("History")),
                               .description = win32::widen(totals)};
    };
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
    switch (message) {
        case WM_LBUTTONDOWN:
            // Set anew on each press, so a press inside the card also clears a mark left by an
            // earlier one.
            _barrierPressed = !_inCard(lParam);
            return 0;
        case WM_LBUTTONUP:
            // Only a click that began beside the card closes it.
            if (std::exchange(_barrierPressed, false) && !_inCard(lParam)) close();
            return 0;
        case WM_KEYDOWN:
            _onKeyDown(wParam);
            return 0;
        case WM_SETFOCUS:
            ::SetFocus(_closeButton->window());
            return 0;
        case WM_COMMAND:
            // The dialog manager's Escape.
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == 0) close();
            return 0;
        case WM_NEXTDLGCTL:
            // CLOSE is the one control that takes the keyboard: the focus stays on it.
            ::SetFocus(_closeButton->window());
            return 0;
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

void HistoryView::_onKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) close();
}

bool HistoryView::_inCard(LPARAM mousePosition) const {
    // The halves of the message parameter are signed: during a drag past the left edge x can be
    // 0xFFFF, which has to become -1 and not 65535.
    const POINT at{static_cast<short>(LOWORD(mousePosition)),
                   static_cast<short>(HIWORD(mousePosition))};
    // _card is in 96-DPI units and the mouse position in pixels, so the card is scaled before the
    // test.
    const RECT card = scaleTo(_card, dpi());
    return ::PtInRect(&card, at) != FALSE;
}

void HistoryView::paint(HDC dc) {
    // The background goes first, as the card is drawn on top of it.
    _barrier.paint(dc, dpi(), clientRect(), window());
    Painter painter(dc, dpi());
    painter.roundRect(_card, kDialogCornerRadius96, Brand::panel, Brand::border);
    const int left = _card.left + kInset96;
    const int right = _card.right - kInset96;
    painter.text(
        RECT{left, _card.top + kTitleTop96, right, _card.top + kTitleTop96 + kTitleHeight96},
        win32::widen(tr("HISTORY")), kTitleStyle);
    painter.text(RECT{left, _card.top + kChartCaptionTop96, right,
                      _card.top + kChartCaptionTop96 + kCaptionHeight96},
                 win32::widen(tr("HOURS AWAKE PER DAY")), kCaptionStyle);
    painter.text(RECT{left, _card.top + kListCaptionTop96, right,
                      _card.top + kListCaptionTop96 + kCaptionHeight96},
                 win32::widen(tr("LAST SESSIONS")), kCaptionStyle);
}

}  // namespace lumivo
