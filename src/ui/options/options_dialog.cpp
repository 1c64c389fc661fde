#include "ui/options/options_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include "core/i18n/translation.h"
#include "core/policy/managed_policies.h"
#include "core/services/app_settings.h"
#include "ui/brand.h"
#include "ui/managed_note.h"
#include "ui/options/choice_row.h"
#include "ui/options/options_form.h"
#include "ui/options/options_ids.h"
#include "ui/options/switch_row.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace ids = options_ids;

OptionsDialog::OptionsDialog(DialogStack& dialogs, Services services)
    : _dialogs(dialogs),
      _services(std::move(services)),
      _rules(dialogs, _services.settings.rules, _services.save, _services.policies),
      _language(dialogs, _services.settings, _services.save) {}

namespace {

void addLine(std::wstring& body, const std::string& line) { body += L"\n" + win32::widen(line); }

}  // namespace

std::wstring OptionsDialog::_body(bool rulesManaged) const {
    std::wstring body = win32::widen(tr("Changes are saved as you make them."));
    const std::string note = tr(kManagedNoteText);
    if (rulesManaged) addLine(body, fill(tr("Rules: {note}"), {{"note", note}}));
    if (_services.policies.effective().lockedLidCloseBehavior()) {
        addLine(body, fill(tr("When the lid closes: {note}"), {{"note", note}}));
    }
    if (_services.modernStandby && _services.modernStandby()) {
        addLine(body, tr("Modern Standby: the display can turn off while the PC stays awake; with "
                         "the lid closed or on battery, Windows may still enter standby."));
    }
    return body;
}

void OptionsDialog::open() {
    if (_openId) return;
    const bool rulesManaged = _services.policies.effective().rulesDisabled();
    DialogSpec spec;
    spec.title = win32::widen(tr("Options"));
    spec.body = _body(rulesManaged);
    spec.bodyStyle = Brand::mono(9, Brand::muted);
    spec.content = [this](HWND dialog) { return _createForm(dialog); };
    // The rules have a dialog of their own: with them, the form would not fit the window.
    spec.actions.push_back(DialogAction{win32::widen(tr("RULES")), Brand::mono(12, Brand::accent),
                                        [this] { _rules.open(); }, !rulesManaged,
                                        rulesManaged ? managedNote() : L""});
    spec.actions.push_back(DialogAction{win32::widen(tr("LANGUAGE")),
                                        Brand::mono(12, Brand::accent), [this] { _language.open(); }});
    spec.actions.push_back(
        DialogAction{win32::widen(tr("CLOSE")), Brand::mono(12, Brand::accent), [this] {
                         if (_openId) _dialogs.close(*_openId);
                     }});
    _openId = _dialogs.open(std::move(spec), [this] { _openId.reset(); });
}

std::unique_ptr<DialogContent> OptionsDialog::_createForm(HWND dialog) {
    AppSettings& settings = _services.settings;
    std::vector<FormSection> sections;

    FormSection locked{win32::widen(tr("WHILE LOCKED")), {}};
    // Keeping awake holds the PC awake for the jobs that run, but never nudges the cursor: it
    // cannot reach the lock screen, and must not count as someone being there.
    locked.rows.push_back(std::make_unique<ChoiceRow>(
        dialog, win32::widen(tr("While locked")),
        std::vector<ChoiceRow::Choice>{
            {ids::kKeepAwakeChoice, win32::widen(tr("Keep awake")), "keep_awake"},
            {ids::kPauseChoice, win32::widen(tr("Pause until unlocked")), "pause"},
            {ids::kTurnOffChoice, win32::widen(tr("Turn off")), "end"}},
        [&settings] { return settings.lockBehavior; },
        [this](const std::string& value) { _change(&AppSettings::lockBehavior, value); }));
    sections.push_back(std::move(locked));
    sections.push_back(_lidSection(dialog));

    FormSection general{win32::widen(tr("NUDGES AND START-UP")), {}};
    auto nudgeOnlyWhenIdle = std::make_unique<SwitchRow>(
        dialog, ids::kNudgeOnlyWhenIdleToggle, win32::widen(tr("Nudge only when idle")),
        [&settings] { return settings.nudgeOnlyWhenIdle; },
        [this](bool value) { _change(&AppSettings::nudgeOnlyWhenIdle, value); });
    // With no nudges at all, when to nudge is not the user's to choose.
    if (_services.policies.effective().cursorNudgeDisabled()) {
        nudgeOnlyWhenIdle->setManagedNote(managedNote());
    }
    general.rows.push_back(std::move(nudgeOnlyWhenIdle));
    general.rows.push_back(std::make_unique<SwitchRow>(
        dialog, ids::kStartHiddenToggle, win32::widen(tr("Start hidden when Windows starts")),
        [&settings] { return settings.startHidden; },
        [this](bool value) { _changeStartHidden(value); }));
    general.rows.push_back(std::make_unique<SwitchRow>(
        dialog, ids::kHiddenRemindersToggle,
        win32::widen(tr("Show reminders when the window is hidden")),
        [&settings] { return settings.hiddenReminders; },
        [this](bool value) { _change(&AppSettings::hiddenReminders, value); }));
    // In the same section: a heading of their own would not leave the form room in the window.
    auto keepDisplayOn = std::make_unique<SwitchRow>(
        dialog, ids::kKeepDisplayOnToggle, win32::widen(tr("Keep the display on")),
        [this] { return _displayKeptOn(); },
        [this](bool value) { _change(&AppSettings::keepDisplayOn, value); });
    keepDisplayOn->setHint(win32::widen(tr("Off: the display may sleep")));
    if (_services.policies.effective().keepDisplayOn) keepDisplayOn->setManagedNote(managedNote());
    general.rows.push_back(std::move(keepDisplayOn));
    general.rows.push_back(std::make_unique<SwitchRow>(
        dialog, ids::kChangeNoticeToggle, win32::widen(tr("Show a notice when the state changes")),
        [&settings] { return settings.showChangeNotice; },
        [this](bool value) { _change(&AppSettings::showChangeNotice, value); }));
    sections.push_back(std::move(general));

    return std::make_unique<OptionsForm>(std::move(sections));
}

void OptionsDialog::openLanguage() {
    open();
    _language.open();
}

// Keeping the PC awake with the lid closed is never the organisation's to force: it locks the
// choice only to "windows" or "end".
FormSection OptionsDialog::_lidSection(HWND dialog) {
    AppSettings& settings = _services.settings;
    const std::optional<std::string> locked =
        _services.policies.effective().lockedLidCloseBehavior();
    auto choice = std::make_unique<ChoiceRow>(
        dialog, win32::widen(tr("When the lid closes")),
        std::vector<ChoiceRow::Choice>{
            {ids::kLidWindowsChoice, win32::widen(tr("Do what Windows does")), "windows"},
            {ids::kLidEndChoice, win32::widen(tr("Turn off")), "end"},
            {ids::kLidKeepRunningChoice, win32::widen(tr("Keep running on AC power")),
             "keep_running_on_ac"}},
        [&settings, locked] { return locked.value_or(settings.lidCloseBehavior); },
        [this](const std::string& value) { _change(&AppSettings::lidCloseBehavior, value); });
    if (locked) choice->setManagedNote(managedNote(), FormRow::NoteLine::elsewhere);
    FormSection section{win32::widen(tr("WHEN THE LID CLOSES")), {}};
    section.rows.push_back(std::move(choice));
    return section;
}

// The outside change goes first, so its refusal leaves the settings untouched. If the save then
// fails, both are put back. For startHidden going from false to true with a failing save: the Run
// value is written for true, the field becomes true, the save fails, the field returns to false
// and the Run value is written for false.
template <class Value>
void OptionsDialog::_change(Value AppSettings::*field, Value value,
                            const std::function<bool(const Value&)>& applyOutside) {
    AppSettings& settings = _services.settings;
    const Value before = settings.*field;
    // Choosing the value already held costs no save and no outside write.
    if (value == before) return;
    if (applyOutside && !applyOutside(value)) return;
    settings.*field = std::move(value);
    if (_services.save()) return;
    settings.*field = before;
    // The result is not looked at: this is already the way back, with nothing further to undo.
    if (applyOutside) applyOutside(before);
}

// The organisation's choice, where it has one, is what sessions do and what the switch shows.
bool OptionsDialog::_displayKeptOn() const {
    return _services.policies.effective().keepDisplayOn.value_or(_services.settings.keepDisplayOn);
}

void OptionsDialog::_changeStartHidden(bool value) {
    // Value is named outright because a lambda cannot be matched to the std::function parameter
    // while Value is still being deduced.
    _change<bool>(&AppSettings::startHidden, value,
                  [this](const bool& hidden) { return _services.writeRunValue(hidden); });
}

}  // namespace lumivo
