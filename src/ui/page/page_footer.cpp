/*
 * Builds the row of flat text buttons at the foot of the page and draws the hotkey caption. The
 * constructor hands each button its action, layout packs the buttons from left to right by their
 * own widths, and sync shows or hides the update button from the model. Painting covers the
 * caption alone, as the buttons are windows of their own.
 */
#include "ui/page/page_footer.h"

#include <utility>

#include "core/page/page_model.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/painter.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

ButtonLook footerLook(bool accent) {
    return ButtonLook{std::nullopt, std::nullopt,
                      Brand::mono(8, accent ? Brand::accent : Brand::muted, Brand::bold)};
}

std::unique_ptr<FlatButton> footerButton(HWND page, int id, const wchar_t* label,
                                         std::function<void()> onClick, bool accent = false) {
    auto button =
        std::make_unique<FlatButton>(FlatButton::CreateArgs{page, id, label, footerLook(accent)});
    button->onClick = std::move(onClick);
    return button;
}

}  // namespace

PageFooter::PageFooter(HWND page, Actions actions)
    : _quitButton(footerButton(page, page_ids::kQuitButton, L"QUIT", std::move(actions.quit))),
      _optionsButton(
          footerButton(page, page_ids::kOptionsButton, L"OPTIONS", std::move(actions.options))),
      _historyButton(
          footerButton(page, page_ids::kHistoryButton, L"HISTORY", std::move(actions.history))),
      _privacyButton(
          footerButton(page, page_ids::kPrivacyButton, L"Privacy", std::move(actions.privacy))),
      _termsButton(footerButton(page, page_ids::kTermsButton, L"Terms", std::move(actions.terms))),
      _updateButton(footerButton(page, page_ids::kUpdateButton, L"UPDATE",
                                 std::move(actions.update), true)) {}

void PageFooter::layout(UINT dpi) {
    RECT slot = layout::kFooterRow;
    // Each button starts 4 units after the one before: with widths of 40 and 60 and a row starting
    // at 10, the slots are 10 to 50 and 54 to 114. The update button comes last, so hiding it
    // leaves no gap between the others.
    for (FlatButton* button : {_quitButton.get(), _optionsButton.get(), _historyButton.get(),
                               _privacyButton.get(), _termsButton.get(), _updateButton.get()}) {
        slot.right = slot.left + button->naturalWidth96();
        button->place(slot, dpi);
        slot.left = slot.right + 4;
    }
}

void PageFooter::paint(Painter& painter) const {
    painter.text(layout::kFooterCaption, L"Ctrl+Shift+A toggles Lumivo from anywhere",
                 Brand::mono(8, Brand::muted), TextAlign::left, true);
}

// SW_SHOWNA shows the button without activating it, so an offer that turns up does not take the
// keyboard.
void PageFooter::sync(const PageModel& model) {
    ::ShowWindow(_updateButton->window(), model.updateOffered ? SW_SHOWNA : SW_HIDE);
}

}  // namespace lumivo
