/*
 * Holds the policies last read and passes on problems found while reading, each text once. The
 * constructor reads before a reporter can be set, so problems wait in _pending until
 * reportProblemsTo delivers them.
 */
#include "core/policy/managed_policies.h"

#include <utility>

namespace lumivo {

ManagedPolicies::ManagedPolicies(Reader reader) : _reader(std::move(reader)) { refresh(); }

bool ManagedPolicies::refresh() {
    // Without a reader the policies stay as they are, and no change is reported.
    if (!_reader) return false;
    const EffectivePolicies before = _effective;
    _take(_reader());
    return _effective != before;
}

void ManagedPolicies::_take(PolicyReading reading) {
    _effective = reading.policies;
    for (std::string& problem : reading.problems) {
        // insert tells whether the text is new; a problem that persists across refreshes is queued
        // only the first time.
        if (_known.insert(problem).second) _pending.push_back(std::move(problem));
    }
    _reportPending();
}

void ManagedPolicies::reportProblemsTo(ProblemReporter report) {
    _report = std::move(report);
    _reportPending();
}

void ManagedPolicies::_reportPending() {
    if (!_report) return;
    // Taken first: a reporter that reads the policies again must not see these twice.
    const std::vector<std::string> problems = std::exchange(_pending, {});
    for (const std::string& problem : problems) _report(problem);
}

const ManagedPolicies& ManagedPolicies::none() {
    static const ManagedPolicies nothingConfigured;
    return nothingConfigured;
}

}  // namespace lumivo
