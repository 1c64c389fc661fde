#pragma once

#include <functional>
#include <optional>

#include "ui/dialogs/dialog_stack.h"

namespace lumivo {

struct AppSettings;

// The Language dialog, opened from Options: Windows' own language or one the catalog ships, each
// by its own name. The choice is saved at once and applies at once, this dialog included.
class LanguageDialog {
public:
    // `save` saves the settings, or tells the user and returns false.
    LanguageDialog(DialogStack& dialogs, AppSettings& settings, std::function<bool()> save);

    // Opens the dialog on top of the others; while it is open already, this does nothing.
    void open();
    bool isOpen() const { return _openId.has_value(); }

private:
    void _choose(const std::string& language);

    DialogStack& _dialogs;
    AppSettings& _settings;
    std::function<bool()> _save;
    std::optional<DialogId> _openId;
};

}  // namespace lumivo
