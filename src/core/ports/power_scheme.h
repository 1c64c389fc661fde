#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumivo {

// What a power plan does on mains power when the lid closes, and the plan it belongs to.
struct LidAction {
    // Windows' own values: 0 do nothing, 1 sleep, 2 hibernate, 3 shut down.
    static constexpr std::uint32_t kDoNothing = 0;

    std::string scheme;  // the plan's GUID in braces, as Windows writes it
    std::uint32_t onAc = kDoNothing;

    bool operator==(const LidAction&) const = default;
};

// The user's power plans as Windows keeps them.
class PowerScheme {
public:
    virtual ~PowerScheme() = default;
    // The active plan's lid-close action on mains power; none when Windows cannot tell.
    // Never throws.
    virtual std::optional<LidAction> activeLidAction() = 0;
    // Stores the action in its plan and, when that plan is the active one, applies it at once;
    // false when Windows refuses (a plan the organisation manages). Never throws.
    virtual bool writeLidAction(const LidAction& action) = 0;
};

}  // namespace lumivo
