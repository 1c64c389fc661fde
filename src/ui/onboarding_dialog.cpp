#include "ui/onboarding_dialog.h"

#include <memory>

#include "core/i18n/translation.h"
#include "core/site_links.h"
#include "ui/brand.h"
#include "ui/dialogs/dialog_stack.h"
#include "win32/wide_text.h"

namespace lumivo {

void showOnboardingDialog(DialogStack& dialogs, std::function<void(const std::string& url)> openUrl,
                          std::function<void()> onClosed) {
    // The actions need the dialog's id, which exists only once the dialog is open.
    const auto id = std::make_shared<DialogId>(0);
    DialogSpec spec;
    spec.title = win32::widen(tr("Welcome to Lumivo"));
    spec.titleStyle = Brand::mono(14, {}, Brand::bold);
    spec.body =
        win32::widen(tr("Prevents sleep and screen lock while you work, download, or present."));
    spec.bodyStyle = Brand::mono(11);
    spec.barrierDismissible = false;
    spec.actions = {
        {win32::widen(tr("Privacy")), Brand::mono(10, Brand::muted),
         [openUrl] {
             if (openUrl) openUrl(privacyPageUrl());
         }},
        {win32::widen(tr("Terms")), Brand::mono(10, Brand::muted),
         [openUrl] {
             if (openUrl) openUrl(termsPageUrl());
         }},
        {win32::widen(tr("GOT IT")), Brand::mono(11, Brand::accent, Brand::bold),
         [&dialogs, id] { dialogs.close(*id); }},
    };
    // Enter accepts the welcome rather than opening a web page.
    spec.focusedAction = 2;
    *id = dialogs.open(std::move(spec), std::move(onClosed));
}

}  // namespace lumivo
