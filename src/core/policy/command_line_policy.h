#pragma once

#include <string_view>

#include "core/app_command.h"
#include "core/i18n/translation.h"
#include "core/policy/effective_policies.h"

namespace lumivo {

// What a refused command prints, through tr(), on its standard error before it ends with
// app_exit::kError.
inline constexpr std::string_view kCommandLineDisabledText =
    translatable("Disabled by your organization.\n");

// Whether the organisation's policies let the command line run `command`. With the command line
// turned off, only what changes nothing is left: --status, --show and --help. A start without a
// command and --tray stay allowed too: they are how Lumivo starts at all, --tray being what its
// own Run value holds when it starts hidden with Windows.
bool commandAllowedByPolicy(const AppCommand& command, const EffectivePolicies& policies);

}  // namespace lumivo
