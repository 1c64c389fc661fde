#include "ui/options/language_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include "core/i18n/translation.h"
#include "core/services/app_settings.h"
#include "ui/brand.h"
#include "ui/options/choice_row.h"
#include "ui/options/options_form.h"
#include "ui/options/options_ids.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

// Every language the catalog ships but the pseudo-language, which is for layout tests.
std::vector<ChoiceRow::Choice> languageChoices() {
    std::vector<ChoiceRow::Choice> choices{
        {options_ids::kFirstLanguageChoice, win32::widen(tr("Windows default")), ""}};
    for (const catalog::Language& language : catalog::languages) {
        if (language.code == kPseudoLanguage) continue;
        choices.push_back({options_ids::kFirstLanguageChoice + static_cast<int>(choices.size()),
                           win32::widen(language.nativeName), std::string(language.code)});
    }
    return choices;
}

}  // namespace

LanguageDialog::LanguageDialog(DialogStack& dialogs, AppSettings& settings,
                               std::function<bool()> save)
    : _dialogs(dialogs), _settings(settings), _save(std::move(save)) {}

void LanguageDialog::open() {
    if (_openId) return;
    DialogSpec spec;
    spec.title = win32::widen(tr("Language"));
    spec.content = [this](HWND dialog) {
        auto choice = std::make_unique<ChoiceRow>(
            dialog, win32::widen(tr("Language")), languageChoices(),
            [this] { return _settings.language; },
            [this](const std::string& language) { _choose(language); });
        choice->setColumnsAfterFirst(2);
        FormSection section{L"", {}};
        section.rows.push_back(std::move(choice));
        std::vector<FormSection> sections;
        sections.push_back(std::move(section));
        return std::make_unique<OptionsForm>(std::move(sections));
    };
    spec.actions.push_back(
        DialogAction{win32::widen(tr("CLOSE")), Brand::mono(12, Brand::accent), [this] {
                         if (_openId) _dialogs.close(*_openId);
                     }});
    _openId = _dialogs.open(std::move(spec), [this] { _openId.reset(); });
}

void LanguageDialog::_choose(const std::string& language) {
    const std::string before = _settings.language;
    if (language == before) return;
    _settings.language = language;
    if (!_save()) _settings.language = before;
}

}  // namespace lumivo
