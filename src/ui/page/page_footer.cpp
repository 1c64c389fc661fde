#include "ui/page/page_footer.h"

#include <string_view>
#include <utility>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/painter.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

ButtonLook footerLook(bool accent) {
    return ButtonLook{std::nullopt, std::nullopt,
                      Brand::mono(8, accent ? Brand::accent : Brand::muted, Brand::bold)};
}

std::unique_ptr<FlatButton> footerButton(HWND page, int id, std::string_view label,
                                         std::function<void()> onClick, bool accent = false) {
    auto button = std::make_unique<FlatButton>(
        FlatButton::CreateArgs{page, id, win32::widen(tr(label)), footerLook(accent)});
    button->onClick = std::move(onClick);
    return button;
}

}  // namespace

PageFooter::PageFooter(HWND page, Actions actions)
    : _quitButton(
          footerButton(page, page_ids::kQuitButton, translatable("QUIT"), std::move(actions.quit))),
      _optionsButton(footerButton(page, page_ids::kOptionsButton, translatable("OPTIONS"),
                                  std::move(actions.options))),
      _historyButton(footerButton(page, page_ids::kHistoryButton, translatable("HISTORY"),
                                  std::move(actions.history))),
      _privacyButton(footerButton(page, page_ids::kPrivacyButton, translatable("Privacy"),
                                  std::move(actions.privacy))),
      _termsButton(footerButton(page, page_ids::kTermsButton, translatable("Terms"),
                                std::move(actions.terms))),
      _updateButton(footerButton(page, page_ids::kUpdateButton, translatable("UPDATE"),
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
    painter.text(layout::kFooterCaption,
                 win32::widen(tr("Ctrl+Shift+A toggles Lumivo from anywhere")),
                 Brand::mono(8, Brand::muted), TextAlign::left, true);
}

// SW_SHOWNA shows the button without activating it, so an offer that turns up does not take the
// keyboard.
void PageFooter::sync(const PageModel& model) {
    ::ShowWindow(_updateButton->window(), model.updateOffered ? SW_SHOWNA : SW_HIDE);
}

}  // namespace lumivo
