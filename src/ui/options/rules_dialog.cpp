#include "ui/options/rules_dialog.h"

#include <utility>

#include "ui/brand.h"
#include "ui/options/options_form.h"
#include "ui/options/rules_section.h"

namespace lumivo {

UINT rulesChangedMessage() {
    static const UINT message = RegisterWindowMessageW(L"LumivoRulesChanged");
    return message;
}

RulesDialog::RulesDialog(DialogStack& dialogs, RuleSettings& rules, std::function<bool()> save)
    : _dialogs(dialogs), _rules(rules), _save(std::move(save)) {}

void RulesDialog::open() {
    if (_openId) return;
    DialogSpec spec;
    spec.title = L"Rules";
    spec.content = [this](HWND dialog) {
        const HWND program = GetAncestor(dialog, GA_ROOT);
        return std::make_unique<OptionsForm>(ruleSections(
            dialog,
            {_rules, _save, [program] { PostMessageW(program, rulesChangedMessage(), 0, 0); }}));
    };
    spec.actions.push_back(DialogAction{L"CLOSE", Brand::mono(12, Brand::accent), [this] {
                                            if (_openId) _dialogs.close(*_openId);
                                        }});
    _openId = _dialogs.open(std::move(spec), [this] { _openId.reset(); });
}

}  // namespace lumivo
