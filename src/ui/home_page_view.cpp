// How the page looks: its window, its painted texts and panels, and where its controls sit.
#include <string>

#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/site_links.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/home_page_state.h"
#include "ui/buffered_painting.h"
#include "ui/painter.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

// The class is registered on the first call and kept, so the procedure passed then is the one that
// counts; a different one in a later call would be ignored.
const win32::WindowClass& pageClass(WNDPROC procedure) {
    static const win32::WindowClass windowClass([&] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = procedure;
        description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        description.lpszClassName = L"LumivoHomePage";
        return description;
    }());
    return windowClass;
}

ButtonLook footerLook(bool accent) {
    return ButtonLook{std::nullopt, std::nullopt,
                      Brand::mono(8, accent ? Brand::accent : Brand::muted, Brand::bold)};
}

// A line of the status box, on its inset background.
std::unique_ptr<TextLabel> statusBoxLine(HWND page, const TextStyle& style) {
    // The label paints the same inset colour that _paintStatusBox() fills the box with, so its
    // edges do not show.
    return std::make_unique<TextLabel>(
        TextLabel::CreateArgs{page, 0, L"", style, Brand::panelInset});
}

std::unique_ptr<FlatButton> footerButton(HWND parent, int id, const wchar_t* label) {
    return std::make_unique<FlatButton>(
        FlatButton::CreateArgs{parent, id, label, footerLook(false)});
}

}  // namespace

UINT HomePage::State::_dpi() const { return dpiOf(_window.get()); }

// Must run before _createControls(), which makes its controls as children of this window.
// WS_EX_CONTROLPARENT lets Tab reach those controls, and WS_CLIPCHILDREN keeps the page from
// painting over them.
void HomePage::State::_createWindow(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    createBoundWindow(pageClass(&BoundWindow::windowProc),
                      {.exStyle = WS_EX_CONTROLPARENT,
                       .title = L"Lumivo",
                       .style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       .bounds = client,
                       .parent = parent});
}

// Makes each control once and ends with the layout, which needs all of them. Labels and colours
// that depend on the state are set later by the _sync methods.
void HomePage::State::_createControls() {
    HWND page = _window.get();
    // Created in reading order: the status box before the button that changes it.
    _powerText = statusBoxLine(page, Brand::mono(8, Brand::green));
    _statusText = statusBoxLine(page, Brand::mono(12));
    // The look is left empty here; _syncPowerButton() sets it together with the label.
    _powerButton = std::make_unique<FlatButton>(
        FlatButton::CreateArgs{page, page_ids::kPowerButton, L"TURN ON", {}});
    _powerButton->onClick = [this] { _togglePower(); };
    _createControlsPanel();
    _createTaskTimerPanel();
    _quitButton = footerButton(page, page_ids::kQuitButton, L"QUIT");
    _quitButton->onClick = [this] { _onQuit(); };
    _optionsButton = footerButton(page, page_ids::kOptionsButton, L"OPTIONS");
    _optionsButton->onClick = [this] { openOptions(); };
    _historyButton = footerButton(page, page_ids::kHistoryButton, L"HISTORY");
    _historyButton->onClick = [this] { openHistory(); };
    _privacyButton = footerButton(page, page_ids::kPrivacyButton, L"Privacy");
    _privacyButton->onClick = [this] { openUrl(privacyPageUrl()); };
    _termsButton = footerButton(page, page_ids::kTermsButton, L"Terms");
    _termsButton->onClick = [this] { openUrl(termsPageUrl()); };
    _updateButton = std::make_unique<FlatButton>(
        FlatButton::CreateArgs{page, page_ids::kUpdateButton, L"UPDATE", footerLook(true)});
    _updateButton->onClick = [this] {
        // Without a known release there is nothing to offer, and the click does nothing.
        if (_availableUpdate) _promptUpdate(*_availableUpdate);
    };
    _layoutControls();
}

// Places the controls from the constants in the page layout, at the window's current DPI. It uses
// the controls without null checks, so it may run only once _createControls() has made them.
void HomePage::State::_layoutControls() {
    const UINT dpi = _dpi();
    _powerText->place(layout::kPowerLine, dpi);
    _statusText->place(layout::kStatusLine, dpi);
    _powerButton->place(layout::kPowerButton, dpi);
    const RECT panel = layout::kControlsPanel;
    // Controls sit at the right end of their row. Row 0 spans 162 to 190 and each further row
    // starts 30 lower, so row 2 starts at 222; a number field then covers x 290 to 362 and a pill
    // 298 to 362.
    const auto field = [&](NumField& control, int row) {
        control.place(layout::rowControl(layout::panelRow(panel, row), layout::kNumFieldWidth), dpi);
    };
    const auto pill = [&](PillToggle& control, int row) {
        control.place(layout::rowControl(layout::panelRow(panel, row), layout::kPillWidth), dpi);
    };
    // These row numbers must match the order of kLabels and _managedNotes in
    // _paintControlsLabels(), or a control ends up beside another one's text.
    field(*_nudge, 0);
    field(*_autoOff, 1);
    pill(*_startWithWindows, 2);
    pill(*_batteryAutoOff, 3);
    field(*_batteryPct, 4);
    field(*_stillOnHrs, 5);
    _layoutTaskTimerPanel();

    // The buttons are set from left to right, each as wide as its label needs, with 4 units
    // between them. A first button 40 wide covers 15 to 55, and the next starts at 59. UPDATE
    // comes last, so its width does not move the others.
    RECT slot = layout::kFooterRow;
    for (FlatButton* button :
         {_quitButton.get(), _optionsButton.get(), _historyButton.get(), _privacyButton.get(),
          _termsButton.get(), _updateButton.get()}) {
        slot.right = slot.left + button->naturalWidth96();
        button->place(slot, dpi);
        slot.left = slot.right + 4;
    }
}

// Label and colours are set together from _model.on, so the button names the action a click will
// take and not the current state.
void HomePage::State::_syncPowerButton() {
    const bool on = _model.on;
    _powerButton->setLabel(on ? L"TURN OFF" : L"TURN ON");
    _powerButton->setLook(ButtonLook{on ? Brand::danger : Brand::accent, std::nullopt,
                                     Brand::mono(11, on ? Brand::onDanger : Brand::onAccent,
                                                 Brand::bold)});
}

// Copies the model's UTF-8 lines into the labels; the model has to be up to date before this is
// called.
void HomePage::State::_syncStatusBox() {
    _powerText->setText(win32::widen(_model.powerLine));
    _statusText->setText(win32::widen(_model.status));
    _statusText->setStyle(Brand::mono(12, _model.on ? Brand::green : Brand::muted, Brand::bold));
}

// Paints from back to front, as each fill covers what lies under it. The card starts at x 5, which
// leaves the accent stripe visible at 0 to 5. Buttons, fields and the status lines are child
// windows and paint themselves.
void HomePage::State::_paint(HDC dc) {
    Painter painter(dc, _dpi());
    painter.fill(RECT{0, 0, layout::kWidth, layout::kHeight}, Brand::background);
    painter.fill(RECT{0, 0, layout::kStripeWidth, layout::kHeight}, Brand::accent);
    painter.fill(layout::kCard, Brand::panel);
    painter.frame(layout::kCard, Brand::border);
    _paintHeader(painter);
    _paintStatusBox(painter);
    _panel(painter, layout::kControlsPanel, L"CONTROLS");
    _paintControlsLabels(painter);
    _paintTaskTimerPanel(painter);
    _bottomSection(painter);
}

void HomePage::State::_paintHeader(Painter& painter) {
    // Without a logo its place stays empty, and the title does not move.
    if (Gdiplus::Image* logo = _logo.get()) {
        painter.image(layout::kLogo, *logo);
    }
    painter.text(layout::kTitle, L"LUMIVO", Brand::mono(12, {}, Brand::bold));
    painter.text(layout::kTagline, L"stay lit \u00B7 stay unlocked", Brand::mono(8, Brand::muted));
}

void HomePage::State::_paintStatusBox(Painter& painter) {
    painter.fill(layout::kStatusBox, Brand::panelInset);
    painter.frame(layout::kStatusBox, Brand::border);
}

// Draws only the frame and the caption; what belongs in the rows is painted after it, or it would
// be covered.
void HomePage::State::_panel(Painter& painter, RECT bounds, const wchar_t* caption) {
    painter.fill(bounds, Brand::panelInset);
    painter.frame(bounds, Brand::border);
    painter.text(layout::panelCaption(bounds), caption, Brand::mono(8, Brand::accent, Brand::bold));
}

void HomePage::State::_paintControlsLabels(Painter& painter) {
    // One label per row from the top, so there must be as many as kControlsRows.
    static constexpr const wchar_t* kLabels[] = {L"Nudge (sec)",        L"Auto-off (min)",
                                                 L"Start with Windows", L"Battery auto-off",
                                                 L"Below %",            L"Still-on (h)"};
    const TextStyle rowLabel = Brand::mono(9).withHeight(1.0f);
    const TextStyle managedNote = Brand::mono(7, Brand::muted).withHeight(1.0f);
    for (int row = 0; row < layout::kControlsRows; ++row) {
        const RECT bounds = layout::panelRow(layout::kControlsPanel, row);
        // Room is left for the wider number field on pill rows too, so all labels end at the same
        // x, 362 - 72 - 8 = 282.
        RECT label = layout::rowLabel(bounds, layout::kNumFieldWidth);
        const std::wstring& note = _managedNotes[static_cast<std::size_t>(row)];
        // In row 0, which spans 162 to 190, the note takes 179 to 190 and the label keeps 162 to
        // 179. Without a note the label has the full height.
        if (!note.empty()) {
            // The label moves up to make room for the line under it.
            const RECT line{label.left, label.bottom - layout::kManagedNoteHeight, label.right,
                            label.bottom};
            label.bottom = line.top;
            painter.text(line, note, managedNote, TextAlign::left, true);
        }
        painter.text(label, kLabels[row], rowLabel, TextAlign::left, true);
    }
}

void HomePage::State::_bottomSection(Painter& painter) {
    // The hotkey is written out as fixed text, so a change of the hotkey has to be made here as
    // well.
    painter.text(layout::kFooterCaption, L"Ctrl+Shift+A toggles Lumivo from anywhere",
                 Brand::mono(8, Brand::muted), TextAlign::left, true);
}

// Painting is tried first; an empty result means the message was not about painting, and the
// switch takes it.
LRESULT HomePage::State::onMessage(UINT message, WPARAM wp, LPARAM lp) {
    const HWND hwnd = window();
    if (const auto painted = paintMessage(hwnd, message, wp, [this](HDC dc) { _paint(dc); })) {
        return *painted;
    }
    switch (message) {
        case WM_SETFOCUS:
            // The page itself takes no keys: its first control does.
            focusFirstControl();
            return 0;
        // The page keeps the state of the keyboard cues itself and answers queries from it.
        case WM_QUERYUISTATE:
            return uiState();
        case WM_UPDATEUISTATE:
            updateUiState(wp);
            return 0;
        case WM_SIZE:
        case WM_DPICHANGED_AFTERPARENT:
            // Windows sends WM_SIZE while the window is still being created, before there are
            // controls. The power button stands for them all in this check.
            if (_powerButton) _layoutControls();
            // The history and the dialogs lie over the page and are laid out after it, so that
            // they follow its new size.
            if (_history) _history->layout();
            if (_dialogs) _dialogs->relayout();
            // No erase is asked for, since _paint() fills the background itself.
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wp, lp);
    }
}

}  // namespace lumivo
