#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/dialogs/dialog_stack.h"
#include "ui/options/options_form.h"
#include "ui/options/language_dialog.h"
#include "ui/options/rules_dialog.h"

namespace lumivo {

struct AppSettings;
class ManagedPolicies;

// The Options dialog over the page: what Lumivo does while the PC is locked and when the lid
// closes, nudges only while the user is idle, and starting hidden in the tray with Windows. Every
// change is saved at once; a change that cannot be saved (or written to the Run key) is undone, so
// that the dialog always shows what is stored. What the organisation's policies decide is locked,
// as they stand when the dialog opens.
class OptionsDialog {
public:
    struct Services {
        AppSettings& settings;
        // Saves the settings; tells the user and returns false when they cannot be saved.
        std::function<bool()> save;
        // Rewrites Start with Windows' Run value, if Lumivo starts with Windows at all, to
        // start hidden or not; tells the user and returns false when the registry refuses.
        std::function<bool(bool startHidden)> writeRunValue;
        // Must outlive the dialog.
        const ManagedPolicies& policies;
        // Whether the PC sleeps in Modern Standby, where the dialog says what a session can
        // hold; none: it does not.
        std::function<bool()> modernStandby;
    };

    OptionsDialog(DialogStack& dialogs, Services services);

    // Opens the dialog on top of the others; while it is open already, this does nothing.
    void open();
    bool isOpen() const { return _openId.has_value(); }
    // Opens the Language dialog over this one, which opens first.
    void openLanguage();
    bool languageOpen() const { return _language.isOpen(); }

private:
    // The lines over the form: how changes are kept, and what the organisation or the PC's
    // standby takes out of the user's hands.
    std::wstring _body(bool rulesManaged) const;
    std::unique_ptr<DialogContent> _createForm(HWND dialog);
    // Stores value in field and saves; when applyOutside (a change outside the settings, made
    // first) or the save fails, the field and the outside keep what they had.
    template <class Value>
    void _change(Value AppSettings::*field, Value value,
                 const std::function<bool(const Value&)>& applyOutside = nullptr);
    void _changeStartHidden(bool value);
    bool _displayKeptOn() const;
    FormSection _lidSection(HWND dialog);

    DialogStack& _dialogs;
    Services _services;
    std::optional<DialogId> _openId;
    RulesDialog _rules;
    LanguageDialog _language;
};

}  // namespace lumivo
