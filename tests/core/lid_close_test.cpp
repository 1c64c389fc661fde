// What closing the lid does to a session, and the power plan's lid action that the choice
// "keep_running_on_ac" changes while a session runs on mains power and always puts back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/policy/managed_policies.h"
#include "core/session/lid_action_file.h"
#include "core/session/lid_action_hold.h"
#include "core/session/session_controller.h"
#include "support/engine_fixture.h"
#include "support/fake_power_scheme.h"
#include "support/recording_history.h"
#include "support/temp_profile.h"

namespace lumivo::testing {
namespace {

// The action the fake plan starts with, and so the user's own one that has to come back.
constexpr std::uint32_t kSleep = 1;
constexpr std::uint32_t kDoNothing = LidAction::kDoNothing;

// A reading in which only the lid policy is set. In the cases below 2 means "end", 1 means
// "windows" and 0 leaves the choice to the user.
PolicyReading lidPolicy(std::uint32_t value) {
    PolicyReading reading;
    reading.policies.lidCloseBehavior = value;
    return reading;
}

class LidCloseTest : public EngineFixture {};

TEST_F(LidCloseTest, ClosingTheLidEndsTheSessionOnlyUnderEnd) {
    const struct {
        const char* choice;
        std::optional<std::uint32_t> policy;
        bool runsOn;
    } cases[] = {
        {"windows", std::nullopt, true},
        {"keep_running_on_ac", std::nullopt, true},
        {"end", std::nullopt, false},
        {"windows", 2, false},  // the organisation's "end" wins
        {"end", 1, true},       // and so does its "windows"
        {"end", 0, false},      // 0 leaves it to the user
    };
    for (const auto& c : cases) {
        // The 9 only marks a case without a policy in the trace; it never reaches the engine.
        SCOPED_TRACE(std::string(c.choice) + " policy " + std::to_string(c.policy.value_or(9)));
        ManagedPolicies policies(
            [&c] { return c.policy ? lidPolicy(*c.policy) : PolicyReading{}; });
        // A new engine for each case, because an engine remembers that the lid is closed and would
        // ignore the next case's closing.
        LumivoService lidEngine{settings, clock, timers, awake, policies};
        std::vector<std::string> lines;
        const Connection status =
            lidEngine.statusChanged.connect([&](const std::string& s) { lines.push_back(s); });
        settingsRecord().lidCloseBehavior = c.choice;
        lidEngine.turnOn(0);

        lidEngine.onLidClosed();
        EXPECT_EQ(lidEngine.isOn(), c.runsOn);
        if (!c.runsOn) {
            EXPECT_EQ(lines.back(), "OFF - lid closed");
        }
        // Ends the session in the cases where it ran on, before the engine and its policies go out
        // of scope.
        lidEngine.turnOff({.silent = true});
    }
}

TEST_F(LidCloseTest, OnlyALidThatClosesCountsNotOneThatWasClosedAlready) {
    settingsRecord().lidCloseBehavior = "end";
    engine.onLidClosed();  // docked, lid closed, before any session
    engine.turnOn(0);
    engine.onLidClosed();  // Windows repeats the state it already told
    EXPECT_TRUE(engine.isOn());

    // Opening the lid clears the remembered state, so the next closing is a real change and ends
    // the session.
    engine.onLidOpened();
    engine.onLidClosed();
    EXPECT_FALSE(engine.isOn());
    EXPECT_EQ(lastStatus(), "OFF - lid closed");
    EXPECT_EQ(sessionsEnded, 1);
}

class LidActionHoldTest : public EngineFixture {
protected:
    // The members, `hold` among them, are already built when this body runs. No session is on yet,
    // so the hold has nothing to do before the choice is set.
    LidActionHoldTest() {
        // At each write the fake notes whether this file exists, which lets a test prove the order
        // of saving and changing.
        scheme.watchedFile = file.path();
        settingsRecord().lidCloseBehavior = "keep_running_on_ac";
    }

    std::unique_ptr<LidActionHold> makeHold() {
        // The power source is passed as a function, so the hold asks for it anew at each decision
        // and sees what a test has changed since.
        auto made = std::make_unique<LidActionHold>(
            settings, policies, controller,
            LidActionHold::Ports{scheme, file, [this] { return awake.power.onAc; }});
        // Replaces the connection to an earlier hold, so notices are gathered from the newest one.
        noticeCount =
            made->notice.connect([this](const std::string& text) { notices.push_back(text); });
        return made;
    }
    // Changing the fake tells nobody; the hold learns of the new power source only through
    // update(). There must be a hold when this is called.
    void setOnAc(bool onAc) {
        awake.power.onAc = onAc;
        hold->update();
    }

    TempFolder folder;
    LidActionFile file{folder.path() / LidActionFile::kFileName};
    FakePowerScheme scheme;
    std::optional<std::uint32_t> lidPolicyValue;
    ManagedPolicies policies{
        [this] { return lidPolicyValue ? lidPolicy(*lidPolicyValue) : PolicyReading{}; }};
    RecordingHistory history;
    SessionController controller{engine, history};
    std::vector<std::string> notices;
    Connection noticeCount;
    // Has to stay last: makeHold() uses the members above, which are built in the order they are
    // declared. Being last it is also destroyed first, while the scheme, file and controller it
    // refers to still exist.
    std::unique_ptr<LidActionHold> hold = makeHold();
};

TEST_F(LidActionHoldTest, ThePlanHoldsDoNothingOnlyWhileASessionRunsOnMainsUnderTheChoice) {
    const struct {
        const char* name;
        const char* choice;
        bool onAc;
        std::vector<std::uint32_t> writesWhileOn;
    } cases[] = {
        {"keep running, on mains", "keep_running_on_ac", true, {kDoNothing}},
        {"keep running, on battery", "keep_running_on_ac", false, {}},
        {"windows, on mains", "windows", true, {}},
        {"end, on mains", "end", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake collects writes over its whole life, so each case starts with an empty list.
        scheme.writes.clear();
        settingsRecord().lidCloseBehavior = c.choice;
        setOnAc(c.onAc);
        EXPECT_TRUE(scheme.writes.empty()) << "nothing changes without a session";

        controller.turnOn(0);
        EXPECT_EQ(scheme.writes, c.writesWhileOn);
        EXPECT_EQ(hold->holding(), !c.writesWhileOn.empty());
        // The file exists exactly as long as the plan is changed, so a file found at a start means
        // that a change was not put back.
        EXPECT_EQ(file.exists(), hold->holding());

        engine.onLidClosed();
        EXPECT_TRUE(engine.isOn() || std::string(c.choice) == "end");
        // Without this the next case's closing would be taken for a repeat and ignored.
        engine.onLidOpened();

        controller.turnOff();
        // A hold costs two writes, do nothing and then the user's action. Where nothing was held,
        // nothing may be written at the end either.
        std::vector<std::uint32_t> expected = c.writesWhileOn;
        if (!expected.empty()) expected.push_back(kSleep);
        EXPECT_EQ(scheme.writes, expected) << "the user's own action is back as the session ends";
        EXPECT_EQ(scheme.lidOnAc, kSleep);
        EXPECT_FALSE(file.exists());
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(LidActionHoldTest, TheUsersActionIsSavedBeforeTheChangeAndPutBackWheneverTheHoldEnds) {
    const struct {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"the PC goes on battery", [this] { setOnAc(false); }},
        {"the choice changes",
         [this] {
             settingsRecord().lidCloseBehavior = "windows";
             // Editing the record directly sends no signal, so the test sends the one the hold
             // listens to.
             settings.changed.emit();
         }},
        {"an organisation locks the choice",
         [this] {
             lidPolicyValue = 1;
             // The hold reads the choice through the policies, so they must be read anew before it
             // decides again.
             policies.refresh();
             hold->update();
         }},
        {"the program quits", [this] { hold.reset(); }},
        {"a session replaces it", [this] { controller.turnOn(30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme.writes.clear();
        scheme.fileExistedAtWrite.clear();
        controller.turnOn(0);
        ASSERT_EQ(scheme.lidOnAc, kDoNothing);
        // The copy names the power scheme as well as the action, so that the action goes back to
        // the plan it came from.
        EXPECT_EQ(file.load(), (LidAction{FakePowerScheme::kBalanced, kSleep}));

        c.end();
        // The pointer is empty in the case where the program quits; there the destructor has to
        // put the action back.
        const bool stillHeld = hold && hold->holding();
        if (!stillHeld) {
            EXPECT_EQ(scheme.writes, (std::vector<std::uint32_t>{kDoNothing, kSleep}));
            // The second true shows that the copy also outlives the putting back: it is deleted
            // only after that write, so stopping in between loses nothing.
            EXPECT_EQ(scheme.fileExistedAtWrite, (std::vector<bool>{true, true}))
                << "the copy is on disk before the plan changes";
            EXPECT_FALSE(file.exists());
        } else {
            // A new session on mains holds the plan on, without a second copy or write.
            EXPECT_EQ(scheme.writes, (std::vector<std::uint32_t>{kDoNothing}));
        }

        if (!hold) hold = makeHold();
        // The session ends before the power source, choice and policy are reset. If it still ran,
        // these resets could make the hold change the plan again.
        controller.turnOff({.silent = true});
        EXPECT_EQ(scheme.lidOnAc, kSleep);
        awake.power.onAc = true;
        settingsRecord().lidCloseBehavior = "keep_running_on_ac";
        lidPolicyValue.reset();
        policies.refresh();
    }
}

TEST_F(LidActionHoldTest, BackOnMainsTheSessionHoldsThePlanAgain) {
    controller.turnOn(0);
    setOnAc(false);
    setOnAc(true);
    // Each return to mains is a complete new hold, with its own change and its own putting back.
    EXPECT_EQ(scheme.writes, (std::vector<std::uint32_t>{kDoNothing, kSleep, kDoNothing}));
    EXPECT_TRUE(hold->holding());
}

// There is nothing to change and so nothing to put back. A copy would only lead to a needless
// write later.
TEST_F(LidActionHoldTest, APlanThatAlreadyDoesNothingIsLeftAlone) {
    scheme.lidOnAc = kDoNothing;
    controller.turnOn(0);
    controller.turnOff();
    EXPECT_TRUE(scheme.writes.empty());
    EXPECT_FALSE(file.exists());
}

TEST_F(LidActionHoldTest, ARefusalIsToldOnceAndTheChoiceThenActsAsWindows) {
    const struct {
        const char* name;
        bool unknown;
        bool refuse;
    } cases[] = {{"Windows refuses the write", false, true}, {"Windows cannot say", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        // A new hold for each case, because a hold that has told its refusal once stays silent
        // about it.
        hold = makeHold();
        scheme.unknown = c.unknown;
        scheme.refuseWrites = c.refuse;

        // Two sessions and one power update give the hold several chances to try and complain, yet
        // only one notice may come of them.
        controller.turnOn(0);
        controller.turnOff();
        controller.turnOn(0);
        setOnAc(true);

        EXPECT_EQ(notices.size(), 1u);
        EXPECT_FALSE(hold->holding());
        EXPECT_FALSE(file.exists()) << "no copy of a change that never happened";
        EXPECT_EQ(scheme.lidOnAc, kSleep);
        // The refusal concerns only the lid action; the session itself goes on.
        EXPECT_TRUE(engine.isOn());
        controller.turnOff({.silent = true});
        scheme.unknown = scheme.refuseWrites = false;
    }
}

TEST_F(LidActionHoldTest, APutBackWindowsRefusesKeepsTheCopyForTheNextStart) {
    controller.turnOn(0);
    // Refused only from here on: the change went through, but putting it back does not.
    scheme.refuseWrites = true;
    controller.turnOff();
    hold.reset();
    EXPECT_EQ(file.load(), (LidAction{FakePowerScheme::kBalanced, kSleep}));

    // The next start: the left copy is not written over by a new session's copy.
    scheme.refuseWrites = false;
    // The plan is still as the last run left it. Saving a new copy now would record "do nothing"
    // as the user's action, and the real one, sleep, would be lost.
    scheme.lidOnAc = kDoNothing;
    hold = makeHold();
    controller.turnOn(0);
    EXPECT_EQ(file.load(), (LidAction{FakePowerScheme::kBalanced, kSleep}));
    EXPECT_EQ(notices.size(), 1u);
}

// Putting back a left copy needs just the file and the scheme, so these tests do without an engine
// or a session.
class LeftLidActionTest : public ::testing::Test {
protected:
    TempFolder folder;
    LidActionFile file{folder.path() / LidActionFile::kFileName};
    FakePowerScheme scheme;
};

TEST_F(LeftLidActionTest, AKilledRunsCopyIsPutBackAtTheNextStart) {
    scheme.lidOnAc = kDoNothing;
    // An action other than the fake's starting one shows that the value written comes from the
    // file.
    file.save({FakePowerScheme::kBalanced, 2});

    // No value means that there was no problem; otherwise the result is a text that describes it.
    EXPECT_EQ(restoreLeftLidAction(file, scheme), std::nullopt);
    EXPECT_EQ(scheme.lidOnAc, 2u);
    EXPECT_FALSE(file.exists());

    EXPECT_EQ(restoreLeftLidAction(file, scheme), std::nullopt) << "nothing left: nothing done";
    EXPECT_EQ(scheme.writes.size(), 1u);
}

TEST_F(LeftLidActionTest, ADamagedCopyIsKeptAsideAndNothingOfItIsWritten) {
    // In order: a missing closing brace, no action, an action out of range, an action given as
    // text, a scheme that is no GUID, a GUID with a letter that is no hex digit, an array instead
    // of an object, and an empty file.
    const char* damaged[] = {
        R"({"scheme": "{381b4222-f694-41f0-9685-ff5bb260df2e}", "lid_action_ac": 1)",
        R"({"scheme": "{381b4222-f694-41f0-9685-ff5bb260df2e}"})",
        R"({"scheme": "{381b4222-f694-41f0-9685-ff5bb260df2e}", "lid_action_ac": 7})",
        R"({"scheme": "{381b4222-f694-41f0-9685-ff5bb260df2e}", "lid_action_ac": "1"})",
        R"({"scheme": "balanced", "lid_action_ac": 1})",
        R"({"scheme": "{381b4222-f694-41f0-9685-ff5bb260df2x}", "lid_action_ac": 1})",
        R"([1])",
        "",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Written directly, as save() takes a LidAction and could not produce such texts.
        writeFileAtomically(file.path(), text);

        const auto problem = restoreLeftLidAction(file, scheme);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(".bad"), std::string::npos) << *problem;
        EXPECT_TRUE(scheme.writes.empty());
        EXPECT_FALSE(file.exists());
        auto aside = file.path();
        aside += ".bad";
        // The text is kept byte for byte. Each round replaces the ".bad" file of the round before,
        // so an older one must not get in the way.
        EXPECT_EQ(readFile(aside), text);
    }
}

TEST_F(LeftLidActionTest, ACopyWindowsWillNotTakeBackStaysForTheStartAfter) {
    file.save({FakePowerScheme::kBalanced, kSleep});
    scheme.refuseWrites = true;
    // Unlike a damaged copy, this one is good and keeps its own name, so the next start finds it
    // and tries again.
    EXPECT_TRUE(restoreLeftLidAction(file, scheme).has_value());
    EXPECT_EQ(file.load(), (LidAction{FakePowerScheme::kBalanced, kSleep}));
}

}  // namespace
}  // namespace lumivo::testing
