/*
 * Runs argument lists, raw payloads and reply texts through the command functions and compares the
 * results with tables of expected values. Parsing yields a variant, so a row first asserts which
 * alternative is held and then reads the command or the exact message from it. Argument lists are
 * also encoded to bytes and decoded again, where a refused payload comes back as an empty
 * optional. Excerpts swap unprintable characters for question marks, while a reply containing one
 * is refused outright.
 */
#include "core/app_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_command_payload.h"
#include "core/utf8_text.h"

namespace lumivo {
namespace {

using Args = std::vector<std::string>;
using Kind = AppCommandKind;

// Gives a failed assertion readable text for either alternative. get_if returns null when a
// command is held, so the std::get after it cannot throw.
std::string describe(const std::variant<AppCommand, AppCommandError>& parsed) {
    if (const auto* error = std::get_if<AppCommandError>(&parsed))
        return "error: " + error->message;
    return "command " + std::to_string(static_cast<int>(std::get<AppCommand>(parsed).kind));
}

// Rows compare the whole command, so a field left out of the expected value must come back at its
// default. For "00:00" that means the parsed hour and minute have to equal their defaults.
// "--on=30" and "--on 30" must give the same result.
TEST(AppCommand, ReadsEachCommandInEachSpelling) {
    const struct {
        Args arguments;
        AppCommand expected;
    } cases[] = {
        {{}, {}},
        {{"--on"}, {.kind = Kind::on}},
        {{"--ON"}, {.kind = Kind::on}},
        {{"--on", "30"}, {.kind = Kind::on, .minutes = 30}},
        {{"--on=30"}, {.kind = Kind::on, .minutes = 30}},
        {{"--On", "1"}, {.kind = Kind::on, .minutes = 1}},
        {{"--on", "100000"}, {.kind = Kind::on, .minutes = 100000}},
        {{"--on", "0045"}, {.kind = Kind::on, .minutes = 45}},
        {{"--until", "17:30"}, {.kind = Kind::until, .hour = 17, .minute = 30}},
        {{"--UNTIL=7:05"}, {.kind = Kind::until, .hour = 7, .minute = 5}},
        {{"--until", "00:00"}, {.kind = Kind::until}},
        {{"--until", "23:59"}, {.kind = Kind::until, .hour = 23, .minute = 59}},
        {{"--while-pid", "4242"}, {.kind = Kind::whilePid, .processId = 4242}},
        {{"--While-PID=4294967295"}, {.kind = Kind::whilePid, .processId = 4294967295u}},
        {{"--off"}, {.kind = Kind::off}},
        {{"--toggle"}, {.kind = Kind::toggle}},
        {{"--Status"}, {.kind = Kind::status}},
        {{"--show"}, {.kind = Kind::show}},
        {{"--quit"}, {.kind = Kind::quit}},
        {{"--tray"}, {.kind = Kind::tray}},
        {{"--help"}, {.kind = Kind::help}},
        {{"/?"}, {.kind = Kind::help}},
    };
    for (const auto& c : cases) {
        const auto parsed = parseAppCommand(c.arguments);
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        // Has to be an ASSERT: std::get on the next line throws if the parser returned an error. A
        // failure here ends the test, so later rows do not run.
        ASSERT_TRUE(std::holds_alternative<AppCommand>(parsed)) << describe(parsed);
        EXPECT_EQ(std::get<AppCommand>(parsed), c.expected);
    }
}

// The rows pin which complaint wins. Signs, spaces and letters get the "number of minutes"
// message, while "0" and a run of nines too long for 64 bits get the range message. Bare "--on" is
// valid but "--on=" is not. The word after "--on" is taken as its value even when it looks like an
// option, so "--on --off" is a bad number, not an extra argument.
TEST(AppCommand, NamesWhatIsWrongInOneLine) {
    const struct {
        Args arguments;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "Unknown option '--frobnicate'."},
        {{"-on"}, "Unknown option '-on'."},
        {{"/on"}, "Unknown option '/on'."},
        {{"on"}, "Unknown command 'on'."},
        {{""}, "Unknown command ''."},
        {{"--on", "0"}, "--on takes 1 to 100000 minutes, not '0'."},
        {{"--on", "100001"}, "--on takes 1 to 100000 minutes, not '100001'."},
        {{"--on", "99999999999999999999999"},
         "--on takes 1 to 100000 minutes, not '99999999999999999999999'."},
        {{"--on", "ten"}, "--on takes a number of minutes, not 'ten'."},
        {{"--on", "-5"}, "--on takes a number of minutes, not '-5'."},
        {{"--on", "+5"}, "--on takes a number of minutes, not '+5'."},
        {{"--on", " 5"}, "--on takes a number of minutes, not ' 5'."},
        {{"--on", "1e3"}, "--on takes a number of minutes, not '1e3'."},
        {{"--on", "--off"}, "--on takes a number of minutes, not '--off'."},
        {{"--on="}, "--on= needs a number of minutes."},
        {{"--on", "30", "extra"}, "Unexpected argument 'extra': give one command at a time."},
        {{"--until"}, "--until needs a time (HH:MM)."},
        {{"--until="}, "--until needs a time (HH:MM)."},
        {{"--until", "24:00"},
         "--until takes a time of day as HH:MM (00:00 to 23:59), not '24:00'."},
        {{"--until", "12:60"},
         "--until takes a time of day as HH:MM (00:00 to 23:59), not '12:60'."},
        {{"--until", "1730"}, "--until takes a time of day as HH:MM (00:00 to 23:59), not '1730'."},
        {{"--until", "17:3"}, "--until takes a time of day as HH:MM (00:00 to 23:59), not '17:3'."},
        {{"--until", "017:30"},
         "--until takes a time of day as HH:MM (00:00 to 23:59), not '017:30'."},
        {{"--until", "5pm"}, "--until takes a time of day as HH:MM (00:00 to 23:59), not '5pm'."},
        {{"--until", "-1:30"},
         "--until takes a time of day as HH:MM (00:00 to 23:59), not '-1:30'."},
        {{"--while-pid"}, "--while-pid needs a process id."},
        {{"--while-pid", "0"}, "--while-pid takes a process id, not '0'."},
        {{"--while-pid", "4294967296"}, "--while-pid takes a process id, not '4294967296'."},
        {{"--while-pid", "notepad"}, "--while-pid takes a process id, not 'notepad'."},
        {{"--off", "now"}, "Unexpected argument 'now': give one command at a time."},
        {{"--off=now"}, "--off takes no value."},
        {{"--status="}, "--status takes no value."},
        {{"--on", "--off"}, "--on takes a number of minutes, not '--off'."},
        {{"--off", "--on"}, "Unexpected argument '--on': give one command at a time."},
        {{"/?", "--on"}, "Unexpected argument '--on': give one command at a time."},
        {{"--help=1"}, "--help takes no value."},
    };
    for (const auto& c : cases) {
        const auto parsed = parseAppCommand(c.arguments);
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(std::holds_alternative<AppCommandError>(parsed)) << describe(parsed);
        EXPECT_EQ(std::get<AppCommandError>(parsed).message, c.message);
    }
}

// Arguments can come from another program, and the message goes to a console: an escape
// sequence or a page of text must not reach it.
TEST(AppCommand, ShowsOnlyAShortPrintableExcerptOfABadArgument) {
    // The excerpt holds 40 characters: the part before the x's has 16, so 24 of the 500 x's fit
    // before the dots. Each control byte becomes one question mark and still counts towards the
    // limit.
    const auto parsed = parseAppCommand({"--\x1b[2J\x1b]0;owned\x07" + std::string(500, 'x')});
    ASSERT_TRUE(std::holds_alternative<AppCommandError>(parsed));
    const std::string& message = std::get<AppCommandError>(parsed).message;
    EXPECT_EQ(message, "Unknown option '--?[2J?]0;owned?" + std::string(24, 'x') + "...'.");
}

TEST(AppCommand, ErrorTextIsTheLineThenTheUsage) {
    const std::string text = appCommandErrorText({"Unknown option '--x'."});
    EXPECT_EQ(text, "Unknown option '--x'.\n" + appCommandUsage());
    for (const char* option : {"--on MINUTES", "--until HH:MM", "--while-pid PID", "--off",
                               "--toggle", "--status", "--show", "--quit", "--tray", "/?"}) {
        EXPECT_NE(appCommandUsage().find(option), std::string::npos) << option;
    }
}

TEST(Utf8Text, ExcerptReplacesControlsAndMalformedBytesAndCountsCharacters) {
    const struct {
        std::string text;
        std::size_t max;
        const char* shown;
    } cases[] = {
        {"plain", 10, "plain"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven long", 10, "eleven lon..."},
        {"tab\there", 10, "tab?here"},
        {"del\x7f", 10, "del?"},
        {"c1 \xc2\x9b", 10, "c1 ?"},  // U+009B, a one-character CSI
        {"caf\xc3\xa9 \xe2\x82\xac", 10, "caf\xc3\xa9 \xe2\x82\xac"},  // kept whole
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},        // cut between characters
        {"bad \xff\xfe", 10, "bad ??"},
        {"cut \xe2\x82", 10, "cut ??"},       // a sequence cut off
        {"over \xc0\xaf", 10, "over ??"},     // overlong '/'
        {"sur \xed\xa0\x80", 10, "sur ???"},  // a UTF-16 surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(printableExcerpt(c.text, c.max), c.shown);
    }
}

TEST(CommandPayload, ArgumentsSurviveTheTripToTheRunningCopy) {
    for (const Args& arguments : {Args{}, Args{"--on", "30"}, Args{"--until=7:05"}, Args{""},
                                  Args{"caf\xc3\xa9", "", "x"}}) {
        // A refused payload is an empty optional and equals no list, not even the empty one. No
        // arguments and one empty argument must stay distinct.
        EXPECT_EQ(decodeCommandArguments(encodeCommandArguments(arguments)), arguments);
    }
}

// Payloads with a NUL inside need an explicit length, or the string would stop at the first one.
// In the second row the first of nine NULs closes "--on" and the other eight close empty
// arguments, making nine in all.
TEST(CommandPayload, RefusesAnythingNotShapedLikeArguments) {
    const struct {
        std::string payload;
        const char* why;
    } cases[] = {
        {std::string("--on"), "no terminating NUL"},
        {std::string("--on\0\0\0\0\0\0\0\0\0", 13), "more arguments than any command has"},
        {std::string("\xff\0", 2), "not UTF-8"},
        {std::string("--on\0\xc3", 6), "a cut-off character"},
        {std::string(kMaxCommandPayloadBytes, 'a') + '\0', "too large"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeCommandArguments(c.payload), std::nullopt) << c.why;
    }
    // The limit includes the closing NUL: this payload is exactly kMaxCommandPayloadBytes long and
    // is accepted, one byte more is not.
    EXPECT_TRUE(decodeCommandArguments(std::string(kMaxCommandPayloadBytes - 1, 'a') + '\0'));
}

TEST(CommandPayload, OnlyPlainTextRepliesAreShown) {
    EXPECT_TRUE(isShowableReply("ON - Awake 00:00:00 - auto-off 30m"));
    EXPECT_TRUE(isShowableReply("Unknown option '--x'.\nUsage: Lumivo.exe [command]\n"));
    EXPECT_TRUE(isShowableReply(""));
    EXPECT_FALSE(isShowableReply("\x1b[2J"));
    EXPECT_FALSE(isShowableReply("carriage\rreturn"));
    // The literal is split because a hex escape takes in all the hex digits after it: in one
    // piece, \x9b would run on into "31".
    EXPECT_FALSE(
        isShowableReply("\xc2\x9b"
                        "31m"));
    EXPECT_FALSE(isShowableReply(std::string("nul\0", 4)));
    EXPECT_FALSE(isShowableReply("\xfe"));
    EXPECT_FALSE(isShowableReply(std::string(kMaxReplyBytes + 1, 'a')));
}

}  // namespace
}  // namespace lumivo
