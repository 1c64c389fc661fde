/*
 * Sorts commands into those that stay available and those refused once the policy turns the
 * command line off; without that policy all pass. The switch names each kind, so a new one needs a
 * decision here.
 */
#include "core/policy/command_line_policy.h"

namespace lumivo {

bool commandAllowedByPolicy(const AppCommand& command, const EffectivePolicies& policies) {
    if (!policies.commandLineDisabled()) return true;
    switch (command.kind) {
        case AppCommandKind::start:
        case AppCommandKind::tray:
        case AppCommandKind::status:
        case AppCommandKind::show:
        case AppCommandKind::help:
            return true;
        case AppCommandKind::on:
        case AppCommandKind::until:
        case AppCommandKind::whilePid:
        case AppCommandKind::off:
        case AppCommandKind::toggle:
        case AppCommandKind::quit:
            return false;
    }
    // A kind that no case names is refused.
    return false;
}

}  // namespace lumivo
