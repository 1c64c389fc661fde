#pragma once

#include <windows.h>

#include <string>

#include "core/policy/policy_reader.h"

namespace lumivo::win32 {

// One key the policies are read from.
struct PolicyKey {
    HKEY root;
    std::wstring path;
    const char* name;  // how reports name it: "HKLM\Software\Policies\Lumivo"
};

// Where Group Policy puts Lumivo's policies for the machine and for the user.
PolicyKey machinePolicyKey();
PolicyKey userPolicyKey();

// The values of the policy table under key. A key that is not there configures nothing; a key
// or value that cannot be read configures nothing either, and is added to problems.
RawPolicyValues readPolicyValues(const PolicyKey& key, std::vector<std::string>& problems);

// The policies in force from the machine's key and the user's (tests name other keys).
PolicyReading readPolicyRegistry(const PolicyKey& machine = machinePolicyKey(),
                                 const PolicyKey& user = userPolicyKey());

}  // namespace lumivo::win32
