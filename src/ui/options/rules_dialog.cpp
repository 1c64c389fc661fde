#include "ui/options/rules_dialog.h"

#include <utility>

#include "core/i18n/translation.h"
#include "core/policy/managed_policies.h"
#include "ui/brand.h"
#include "ui/managed_note.h"
#include "ui/options/options_form.h"
#include "ui/options/rules_section.h"
#include "win32/wide_text.h"

namespace lumivo {

RulesDialog::RulesDialog(DialogStack& dialogs, RuleSettings& rules, std::function<bool()> save,
                         const ManagedPolicies& policies)
    : _dialogs(dialogs), _rules(rules), _save(std::move(save)), _policies(policies) {}

void RulesDialog::open() {
    if (_openId) return;
    DialogSpec spec;
    spec.title = win32::widen(tr("Rules"));
    const bool managed = _policies.effective().rulesDisabled();
    spec.content = [this, managed](HWND dialog) {
        std::vector<FormSection> sections = ruleSections(dialog, {_rules, _save});
        if (managed) {
            for (FormSection& section : sections) {
                for (const auto& row : section.rows) {
                    row->setManagedNote(managedNote(), FormRow::NoteLine::elsewhere);
                }
            }
        }
        auto form = std::make_unique<OptionsForm>(std::move(sections));
        // Said once for every rule: a line under each label would not fit beside the day boxes,
        // nor a line under the title in the window.
        if (managed) form->setNote(managedNote());
        return form;
    };
    spec.actions.push_back(
        DialogAction{win32::widen(tr("CLOSE")), Brand::mono(12, Brand::accent), [this] {
                         if (_openId) _dialogs.close(*_openId);
                     }});
    _openId = _dialogs.open(std::move(spec), [this] { _openId.reset(); });
}

}  // namespace lumivo
