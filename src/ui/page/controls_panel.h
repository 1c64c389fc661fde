#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/policy/effective_policies.h"
#include "ui/home_page_layout.h"
#include "ui/widgets/num_field.h"
#include "ui/widgets/pill_toggle.h"

namespace lumivo {

class Painter;
struct AppSettings;
struct ManagedControl;
struct PageModel;

// The CONTROLS panel: the nudge and auto-off fields, Start with Windows, battery auto-off with
// its threshold, and the still-on hours, each with the line that says when the organisation
// decides it.
class ControlsPanel {
public:
    // What the switches do when the user flips them.
    struct Actions {
        std::function<void(bool)> startWithWindows;
        std::function<void(bool)> batteryAutoOff;
    };

    // Creates the panel's controls in `page`, in reading order, showing `settings`.
    ControlsPanel(HWND page, const AppSettings& settings, Actions actions);

    void layout(UINT dpi);
    void paint(Painter& painter) const;
    // `keyboardAway` gives the keyboard elsewhere when the control that has it is locked.
    void sync(const PageModel& model, const std::function<void()>& keyboardAway);

    // The nudge and auto-off fields as typed.
    std::wstring nudgeText() const { return _nudge->text(); }
    std::wstring autoOffText() const { return _autoOff->text(); }
    // A nudge field outside the organisation's range shows the value that is used.
    void fitNudgeField(NudgeIntervalRange range);
    // Keeps the threshold and the still-on hours as typed, where they are valid.
    void storeFields(AppSettings& settings) const;

private:
    void _manage(Widget& control, int row, const ManagedControl& managed,
                 const std::function<void()>& keyboardAway);

    std::unique_ptr<NumField> _nudge;
    std::unique_ptr<NumField> _autoOff;
    std::unique_ptr<PillToggle> _startWithWindows;
    std::unique_ptr<PillToggle> _batteryAutoOff;
    std::unique_ptr<NumField> _batteryPct;
    std::unique_ptr<NumField> _stillOnHrs;
    // The small "Managed by your organization" line under each row's label; blank where the
    // organisation has no say.
    std::array<std::wstring, page_layout::kControlsRows> _managedNotes;
};

}  // namespace lumivo
