// The program's own table of policies and how raw registry values become the policies in force.
#include "core/policy/policy_reader.h"

#include <gtest/gtest.h>

#include <set>

#include "core/policy/managed_policies.h"
#include "core/policy/policy_table.h"

namespace lumivo {
namespace {

RawPolicyValue dword(std::uint32_t value) { return {true, value, "REG_DWORD"}; }
// With the flag clear the 0 beside it does not count: DisableUpdates accepts a REG_DWORD of 0 but
// reports this as a problem.
RawPolicyValue text() { return {false, 0, "REG_SZ"}; }

// The value a reading put in the field of `id`, as a number (a switch in force is 1).
std::optional<std::int64_t> inForce(const EffectivePolicies& p, PolicyId id) {
    // Keeps three states apart: not configured gives nullopt, a switch set to 0 gives 0 and one
    // set to 1 gives 1.
    const auto number = [](std::optional<bool> on) -> std::optional<std::int64_t> {
        if (!on) return std::nullopt;
        return *on ? 1 : 0;
    };
    switch (id) {
        case PolicyId::disableCursorNudge:
            return number(p.disableCursorNudge);
        case PolicyId::maxSessionMinutes:
            return p.maxSessionMinutes;
        case PolicyId::disableUpdates:
            return number(p.disableUpdates);
        case PolicyId::disableCrashReporting:
            return number(p.disableCrashReporting);
        case PolicyId::startWithWindows:
            return number(p.startWithWindows);
        case PolicyId::disableRules:
            return number(p.disableRules);
        case PolicyId::disableCommandLine:
            return number(p.disableCommandLine);
        case PolicyId::allowedNudgeIntervalMin:
            return p.allowedNudgeIntervalMin;
        case PolicyId::allowedNudgeIntervalMax:
            return p.allowedNudgeIntervalMax;
        case PolicyId::keepDisplayOn:
            return number(p.keepDisplayOn);
        case PolicyId::lidCloseBehavior:
            return p.lidCloseBehavior;
    }
    // Reached for an id with no case above. A new table row without its case would read as not
    // configured here and fail TakesValuesInRangeAndReportsTheRest at its valid values.
    return std::nullopt;
}

TEST(PolicyTable, NamesEachPolicyOnceWithASensibleRange) {
    std::set<std::string_view> names;
    for (const PolicyDefinition& row : kPolicyTable) {
        SCOPED_TRACE(row.valueName);
        EXPECT_TRUE(names.insert(row.valueName).second) << "named twice";
        EXPECT_LE(row.min, row.max);
        EXPECT_FALSE(row.meaning.empty());
        // Compared by address: the lookup must return the table's own row. Two rows sharing one id
        // would fail as well, since the lookup can return only one of them.
        EXPECT_EQ(&policyDefinition(row.id), &row);
    }
    EXPECT_EQ(policyDefinition(PolicyId::maxSessionMinutes).max, 100000u);
    EXPECT_EQ(policyDefinition(PolicyId::allowedNudgeIntervalMin).min, 5u);
    EXPECT_EQ(policyDefinition(PolicyId::allowedNudgeIntervalMax).max, 120u);
}

// Every row, from either key: both ends of its range are taken as they are, one past either end
// and a value of another type are not configured and reported, naming the key and the value.
TEST(PolicyReader, TakesValuesInRangeAndReportsTheRest) {
    for (const PolicyDefinition& row : kPolicyTable) {
        const std::string name(row.valueName);
        for (const bool machine : {true, false}) {
            SCOPED_TRACE(name + (machine ? " in HKLM" : " in HKCU"));
            // Puts the value alone in one key and leaves the other empty. With only one end of the
            // nudge range set, the rule on crossed ends cannot interfere.
            const auto read = [&](RawPolicyValue value) {
                const RawPolicyValues values{{name, value}};
                return machine ? readEffectivePolicies(values, {})
                               : readEffectivePolicies({}, values);
            };
            for (const std::uint32_t valid : {row.min, row.max}) {
                const PolicyReading reading = read(dword(valid));
                EXPECT_EQ(inForce(reading.policies, row.id), std::int64_t{valid});
                EXPECT_TRUE(reading.problems.empty());
            }
            // One past the top relies on max being below the largest 32-bit value, where + 1 would
            // wrap to 0.
            std::vector<RawPolicyValue> invalid{dword(row.max + 1), text()};
            // With min at 0 there is nothing below to try: 0 - 1 would wrap to 4294967295, at the
            // far end of the type.
            if (row.min > 0) invalid.push_back(dword(row.min - 1));
            for (const RawPolicyValue& value : invalid) {
                const PolicyReading reading = read(value);
                // Compared with a fresh EffectivePolicies, so the rejected value must not show up
                // in any field, its own or another.
                EXPECT_EQ(reading.policies, EffectivePolicies{});
                ASSERT_EQ(reading.problems.size(), 1u);
                EXPECT_NE(
                    reading.problems[0].find(
                        std::string(machine ? kMachinePolicyKey : kUserPolicyKey) + "\\" + name),
                    std::string::npos)
                    << reading.problems[0];
            }
        }
    }
}

TEST(PolicyReader, NothingConfiguredReadsAsNoPolicies) {
    const PolicyReading reading = readEffectivePolicies({}, {});
    EXPECT_EQ(reading.policies, EffectivePolicies{});
    EXPECT_TRUE(reading.problems.empty());
    EXPECT_EQ(reading.policies.nudgeIntervalRange(), (NudgeIntervalRange{5, 120}));
}

TEST(PolicyReader, TheMachineWinsPerValueAndTheUserFillsTheRest) {
    // The choice is made value by value. StartWithWindows shows that a configured 0 beats the
    // user's 1, so 0 is not taken for absent; DisableUpdates is set by the user alone and gets
    // through.
    const PolicyReading reading =
        readEffectivePolicies({{"MaxSessionMinutes", dword(30)}, {"StartWithWindows", dword(0)}},
                              {{"MaxSessionMinutes", dword(60)},
                               {"StartWithWindows", dword(1)},
                               {"DisableUpdates", dword(1)}});
    EXPECT_EQ(reading.policies.maxSessionMinutes, 30);
    EXPECT_EQ(reading.policies.startWithWindows, false);
    EXPECT_EQ(reading.policies.disableUpdates, true);
    EXPECT_TRUE(reading.problems.empty());
}

TEST(PolicyReader, AnIgnoredMachineValueLeavesTheUsersInForceAndBothAreChecked) {
    // A session limit of 0 is out of range, so the machine's value drops out and the user's 45
    // takes its place. The user's DisableUpdates has the wrong type; the machine's 1 is in force
    // anyway, but both problems are counted.
    const PolicyReading reading =
        readEffectivePolicies({{"MaxSessionMinutes", dword(0)}, {"DisableUpdates", dword(1)}},
                              {{"MaxSessionMinutes", dword(45)}, {"DisableUpdates", text()}});
    EXPECT_EQ(reading.policies.maxSessionMinutes, 45);
    EXPECT_EQ(reading.policies.disableUpdates, true);
    EXPECT_EQ(reading.problems.size(), 2u) << "a bad user value is reported even when unused";
}

TEST(PolicyReader, SwitchesSetToZeroLeaveTheMatterToTheUser) {
    const PolicyReading reading =
        readEffectivePolicies({{"DisableCursorNudge", dword(0)}, {"DisableUpdates", dword(0)}}, {});
    // Configured, hence false and not nullopt, yet asking whether the feature is disabled gives
    // the same answer as having no policy.
    EXPECT_EQ(reading.policies.disableCursorNudge, false);
    EXPECT_FALSE(reading.policies.cursorNudgeDisabled());
    EXPECT_FALSE(reading.policies.updatesDisabled());
}

// The two ends make one range per key: crossed within a key they are ignored together, and the
// machine's range, when it sets either end, is used whole, so that no user value can loosen it.
TEST(PolicyReader, TheNudgeRangeIsOnePairPerKeyAndTheMachinesWinsWhole) {
    // An end passed as nullopt is left out of the key altogether, which is not the same as setting
    // it to 0.
    const auto range = [](std::optional<std::uint32_t> min, std::optional<std::uint32_t> max) {
        RawPolicyValues values;
        if (min) values["AllowedNudgeIntervalMin"] = dword(*min);
        if (max) values["AllowedNudgeIntervalMax"] = dword(*max);
        return values;
    };
    constexpr auto none = std::nullopt;
    // Ends from the two keys are not mixed: with the machine's minimum 90 and the user's maximum
    // 30, the 30 is dropped without a problem and only 90 remains. A crossed machine pair counts
    // as unset: 90 and 30 are reported as one problem, and the user's 30 and 60 take over. Crossed
    // means the minimum is above the maximum, so 40 and 40 is a valid range.
    const struct {
        const char* what;
        RawPolicyValues machine, user;
        std::optional<std::int64_t> min, max;
        std::size_t problems;
    } cases[] = {
        {"crossed in the machine's key", range(90, 30), {}, none, none, 1},
        {"crossed in the user's key", {}, range(90, 30), none, none, 1},
        {"the machine's minimum under a user's lower maximum", range(90, none), range(none, 30), 90,
         none, 0},
        {"the machine's maximum over a user's higher minimum", range(none, 30), range(90, none),
         none, 30, 0},
        {"the machine's minimum with the user's maximum", range(30, none), range(none, 60), 30,
         none, 0},
        {"the user's pair when the machine sets none", {}, range(30, 60), 30, 60, 0},
        {"the user's pair when the machine's crossed", range(90, 30), range(30, 60), 30, 60, 1},
        {"one value only", range(90, none), {}, 90, none, 0},
        {"equal ends", range(40, 40), {}, 40, 40, 0},
        {"the machine's max wins over a crossing user max", range(30, 60), range(none, 10), 30, 60,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PolicyReading reading = readEffectivePolicies(c.machine, c.user);
        EXPECT_EQ(reading.policies.allowedNudgeIntervalMin, c.min);
        EXPECT_EQ(reading.policies.allowedNudgeIntervalMax, c.max);
        EXPECT_EQ(reading.problems.size(), c.problems);
    }
}

TEST(PolicyReader, TheNudgeRangeNarrowsFromEitherEnd) {
    // The fields are set directly here, without the reader. An end that is not set falls back to
    // its usual value, 5 or 120, so a policy on one end leaves the other as it was.
    EffectivePolicies policies;
    policies.allowedNudgeIntervalMin = 30;
    EXPECT_EQ(policies.nudgeIntervalRange(), (NudgeIntervalRange{30, 120}));
    policies.allowedNudgeIntervalMax = 60;
    EXPECT_EQ(policies.nudgeIntervalRange(), (NudgeIntervalRange{30, 60}));
    policies.allowedNudgeIntervalMin.reset();
    EXPECT_EQ(policies.nudgeIntervalRange(), (NudgeIntervalRange{5, 60}));
}

// The registry as a test sets it, read through ManagedPolicies as the program reads it.
class ManagedPoliciesTest : public ::testing::Test {
protected:
    // Declared ahead of the ManagedPolicies whose reader uses them, so both exist whenever it is
    // called.
    RawPolicyValues machine, user;
    ManagedPolicies policies{[this] { return readEffectivePolicies(machine, user); }};
    std::vector<std::string> reported;
    // A separate step, so that a test can refresh before there is a reporter.
    void reportHere() {
        policies.reportProblemsTo([this](const std::string& p) { reported.push_back(p); });
    }
};

TEST_F(ManagedPoliciesTest, RefreshTellsWhetherWhatIsInForceChanged) {
    EXPECT_EQ(policies.effective(), EffectivePolicies{});
    // The result tells whether the outcome differs from before, not whether anything is
    // configured: an unchanged reading gives false, and removing a value gives true just as adding
    // one does.
    EXPECT_FALSE(policies.refresh());
    machine["MaxSessionMinutes"] = dword(15);
    EXPECT_TRUE(policies.refresh());
    EXPECT_EQ(policies.effective().maxSessionMinutes, 15);
    EXPECT_FALSE(policies.refresh());
    machine.clear();
    EXPECT_TRUE(policies.refresh());
    EXPECT_EQ(policies.effective(), EffectivePolicies{});
}

TEST_F(ManagedPoliciesTest, EachBadValueIsReportedOncePerRunAndWaitsForTheReporter) {
    machine["DisableUpdates"] = text();
    policies.refresh();
    policies.refresh();
    EXPECT_TRUE(reported.empty()) << "nothing to report to yet";

    // The problem met by both refreshes above was held back as one, and reaches the reporter as
    // soon as it is connected, without a further refresh.
    reportHere();
    ASSERT_EQ(reported.size(), 1u);
    policies.refresh();
    policies.refresh();
    EXPECT_EQ(reported.size(), 1u);

    // The value's name is the same as before, so what counts as already reported is the particular
    // problem and not the name.
    machine["DisableUpdates"] = dword(7);  // another bad value is another problem
    policies.refresh();
    EXPECT_EQ(reported.size(), 2u);
}

TEST(ManagedPolicies, WithoutAReaderNothingIsEverConfigured) {
    // Built without a reader, it keeps the default policies and refresh() sees no change, so code
    // that needs a ManagedPolicies can be given one that imposes nothing.
    ManagedPolicies nothing;
    EXPECT_FALSE(nothing.refresh());
    EXPECT_EQ(nothing.effective(), EffectivePolicies{});
    EXPECT_EQ(ManagedPolicies::none().effective(), EffectivePolicies{});
}

}  // namespace
}  // namespace lumivo
