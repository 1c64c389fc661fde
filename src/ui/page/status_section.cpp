#include "ui/page/status_section.h"

#include <utility>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/painter.h"
#include "win32/text_case.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

// A line of the status box, on its inset background.
std::unique_ptr<TextLabel> statusBoxLine(HWND page, const TextStyle& style) {
    return std::make_unique<TextLabel>(
        TextLabel::CreateArgs{page, 0, L"", style, Brand::panelInset});
}

}  // namespace

StatusSection::StatusSection(HWND page, std::function<void()> onToggle)
    // The status box comes before the button that changes it.
    : _powerText(statusBoxLine(page, Brand::mono(8, Brand::green))),
      _statusText(statusBoxLine(page, Brand::mono(12))),
      _powerButton(std::make_unique<FlatButton>(
          FlatButton::CreateArgs{page, page_ids::kPowerButton, win32::widen(tr("TURN ON")), {}})) {
    _powerButton->onClick = std::move(onToggle);
}

void StatusSection::layout(UINT dpi) {
    _powerText->place(layout::kPowerLine, dpi);
    _statusText->place(layout::kStatusLine, dpi);
    _powerButton->place(layout::kPowerButton, dpi);
}

// Draws just the box. The two lines on it are child windows that share its panelInset background,
// so they blend in.
void StatusSection::paint(Painter& painter) const {
    painter.fill(layout::kStatusBox, Brand::panelInset);
    painter.frame(layout::kStatusBox, Brand::border);
}

void StatusSection::sync(const PageModel& model) {
    // The model's capitals are ASCII's; the language's own take the rest ("ü", Cyrillic).
    _powerText->setText(win32::upperCaseIn(win32::widen(model.powerLine), languageInUse().code));
    _statusText->setText(win32::widen(model.status));
    _statusText->setStyle(Brand::mono(12, model.on ? Brand::green : Brand::muted, Brand::bold));
    _powerButton->setLabel(win32::widen(model.on ? tr("TURN OFF") : tr("TURN ON")));
    _powerButton->setLook(
        ButtonLook{model.on ? Brand::danger : Brand::accent, std::nullopt,
                   Brand::mono(11, model.on ? Brand::onDanger : Brand::onAccent, Brand::bold)});
}

}  // namespace lumivo
