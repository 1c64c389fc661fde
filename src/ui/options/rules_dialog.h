#pragma once

#include <functional>
#include <optional>

#include "ui/dialogs/dialog_stack.h"

namespace lumivo {

struct RuleSettings;
class ManagedPolicies;

// The Rules dialog, opened from Options: the schedule, the programs, activity and "Only on AC
// power". Every change is saved at once, and the rules hear of it from the settings.
// While the organisation's policies turn the rules off, every control is locked.
class RulesDialog {
public:
    // `save` saves the settings, or tells the user and returns false. `policies` must outlive
    // the dialog; they are read as the dialog opens.
    RulesDialog(DialogStack& dialogs, RuleSettings& rules, std::function<bool()> save,
                const ManagedPolicies& policies);

    // Opens the dialog on top of the others; while it is open already, this does nothing.
    void open();
    bool isOpen() const { return _openId.has_value(); }

private:
    DialogStack& _dialogs;
    RuleSettings& _rules;
    std::function<bool()> _save;
    const ManagedPolicies& _policies;
    std::optional<DialogId> _openId;
};

}  // namespace lumivo
