#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ports/power_scheme.h"
#include "core/signal.h"

namespace lumivo {

class LidActionFile;
class ManagedPolicies;
class SessionController;
class SettingsService;

// The lid-close choice "keep_running_on_ac": while a session runs on mains power, the active
// power plan's lid action on mains is "Do nothing", so closing the lid does not put the PC to
// sleep. The user's own action is written to the restore file before the first change and put
// back as the session ends, as the PC goes on battery, as the choice changes and as this goes
// (quit, sign-out, shutdown); a closed laptop in a bag must not stay awake. If Windows refuses
// the change, the user hears it once and, for the rest of the run, the choice acts as "windows".
class LidActionHold {
public:
    struct Ports {
        PowerScheme& scheme;
        const LidActionFile& file;
        // Whether the PC runs on mains power now.
        std::function<bool()> onAc;
    };

    // All must outlive the hold. Looks at once, and again whenever a session starts or ends or
    // the settings change.
    LidActionHold(const SettingsService& settings, const ManagedPolicies& policies,
                  SessionController& sessions, Ports ports);
    ~LidActionHold();
    LidActionHold(const LidActionHold&) = delete;
    LidActionHold& operator=(const LidActionHold&) = delete;

    // The power source or the policies changed: the plan follows.
    void update();
    // Whether the plan holds Lumivo's change now.
    bool holding() const { return _saved.has_value(); }

    // Something the user should read in a notice.
    Signal<const std::string&> notice;

private:
    bool _wanted() const;
    void _take();
    void _putBack();
    void _giveUp(const std::string& why);

    const SettingsService& _settings;
    const ManagedPolicies& _policies;
    SessionController& _sessions;
    Ports _ports;
    std::optional<LidAction> _saved;  // the user's own action while the plan holds ours
    bool _refused = false;
    Connection _sessionsChanged;
    Connection _settingsChanged;
};

}  // namespace lumivo
