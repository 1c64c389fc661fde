#pragma once

#include <string>

#include "core/policy/effective_policies.h"
#include "core/services/app_settings.h"

namespace lumivo {

// What closing the lid does to a session: the organisation's locked choice if it has one,
// otherwise the user's "lid_close_behavior".
inline std::string lidCloseBehavior(const AppSettings& settings,
                                    const EffectivePolicies& policies) {
    return policies.lockedLidCloseBehavior().value_or(settings.lidCloseBehavior);
}

}  // namespace lumivo
