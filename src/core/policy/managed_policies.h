#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/policy/effective_policies.h"
#include "core/policy/policy_reader.h"

namespace lumivo {

// The one place that knows which policies are in force: read at start-up and again whenever
// Windows says the policies changed. Whoever a policy concerns holds this object and asks it at
// the moment the policy matters.
class ManagedPolicies {
public:
    using Reader = std::function<PolicyReading()>;
    using ProblemReporter = std::function<void(const std::string&)>;

    // Nothing configured, ever: for code that runs without an organisation's policies.
    ManagedPolicies() = default;
    // Reads the policies at once.
    explicit ManagedPolicies(Reader reader);
    ManagedPolicies(const ManagedPolicies&) = delete;
    ManagedPolicies& operator=(const ManagedPolicies&) = delete;

    const EffectivePolicies& effective() const { return _effective; }

    // Reads the policies again; true when what is in force changed.
    bool refresh();

    // Where ignored values are reported: those found so far go at once, later ones as they are
    // found. Each problem is reported once per run, however often the same bad value is read.
    void reportProblemsTo(ProblemReporter report);

    // Nothing configured; for callers that take policies but run without any.
    static const ManagedPolicies& none();

private:
    void _take(PolicyReading reading);
    void _reportPending();

    Reader _reader;
    EffectivePolicies _effective;
    std::vector<std::string> _pending;
    std::set<std::string> _known;
    ProblemReporter _report;
};

}  // namespace lumivo
