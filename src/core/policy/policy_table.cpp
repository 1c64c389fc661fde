/*
 * Finds a policy's row by its id and checks a value against a row's limits.
 */
#include "core/policy/policy_table.h"

#include <algorithm>
#include <stdexcept>

namespace lumivo {

const PolicyDefinition& policyDefinition(PolicyId id) {
    const auto found = std::find_if(kPolicyTable.begin(), kPolicyTable.end(),
                                    [id](const PolicyDefinition& row) { return row.id == id; });
    // No registry value can lead here, only an id that kPolicyTable lacks.
    if (found == kPolicyTable.end()) throw std::logic_error("A policy without a table row");
    return *found;
}

bool inAllowedRange(const PolicyDefinition& policy, std::uint32_t value) {
    return value >= policy.min && value <= policy.max;
}

}  // namespace lumivo
