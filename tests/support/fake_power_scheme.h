#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/path.h"
#include "core/ports/power_scheme.h"

namespace lumivo::testing {

// One power plan whose lid action on mains power the test sets and reads back; it can be told
// that Windows cannot say or refuses to write. Each write is kept as "<action>" with whether the
// restore file `watchedFile` already existed then.
class FakePowerScheme final : public PowerScheme {
public:
    static constexpr const char* kBalanced = "{381b4222-f694-41f0-9685-ff5bb260df2e}";

    std::optional<LidAction> activeLidAction() override {
        if (unknown) return std::nullopt;
        return LidAction{kBalanced, lidOnAc};
    }
    bool writeLidAction(const LidAction& action) override {
        if (refuseWrites) return false;
        writes.push_back(action.onAc);
        fileExistedAtWrite.push_back(!watchedFile.empty() &&
                                     std::filesystem::exists(watchedFile.native()));
        if (action.scheme == kBalanced) lidOnAc = action.onAc;
        return true;
    }

    std::uint32_t lidOnAc = 1;  // sleep, the usual default
    bool unknown = false;
    bool refuseWrites = false;
    Path watchedFile;
    std::vector<std::uint32_t> writes;
    std::vector<bool> fileExistedAtWrite;
};

}  // namespace lumivo::testing
