/*
 * Tests AnalyticsService, which keeps the list of past sessions, against a real JSON file in a
 * temporary profile and a clock moved by hand. The usual path is to put a history file in place,
 * call load(), run a session through sessionStarted() and sessionEnded(), and compare the list in
 * memory with the file. Ending a session is what rewrites the file, so tests of how old records
 * are written back first record one more. The HistoryFile tests take whole, odd and damaged files
 * through the same steps.
 */
#include "core/services/analytics_service.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_bytes.h"
#include "support/manual_clock.h"
#include "support/temp_profile.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;
using testing::writeBytes;

// A stored record; its minutes tell records apart.
std::string record(std::int64_t minutes) {
    // The times are the same in each record and need not agree with the minutes: load() takes the
    // stored number and does not work it out from the times.
    return R"({"started_at": "2025-03-01T09:30:05.123Z", "ended_at": "2025-03-01T10:00:05Z", )"
           R"("minutes": )" +
           std::to_string(minutes) + "}";
}

// Records are numbered from 0, oldest first, so historyOf(3) holds the minutes 0, 1 and 2 and a
// test can tell from the numbers which ones were dropped.
std::string historyOf(int count) {
    std::string text = R"({"sessions": [)";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + record(i);
    return text + "]}";
}

std::vector<std::int64_t> minutesOf(const std::vector<SessionRecord>& sessions) {
    std::vector<std::int64_t> minutes;
    for (const auto& s : sessions) minutes.push_back(s.minutes);
    return minutes;
}

class AnalyticsServiceTest : public ::testing::Test {
protected:
    std::filesystem::path historyFile() const { return _profile.dataDir() / "analytics.json"; }
    std::filesystem::path asideFile() const { return _profile.dataDir() / "analytics.json.bad"; }

    // The folder is made here because a new profile need not have it, and writing the file does
    // not depend on the service having run.
    void givenHistory(std::string_view text) {
        std::filesystem::create_directories(_profile.dataDir());
        writeBytes(historyFile(), text);
    }

    // Starts without naming a source, which is stored as "manual". That matters for short lengths:
    // a manual session is kept even at 0 seconds, while one started by a rule would leave no
    // record.
    void recordSession(std::chrono::system_clock::duration length) {
        _history.sessionStarted();
        _clock.advance(length);
        _history.sessionEnded();
    }

    std::size_t recordsOnDisk() const {
        return nlohmann::json::parse(readBytes(historyFile())).at("sessions").size();
    }

    testing::TempProfile _profile;
    // The odd start time shows what precision is stored: the 123456 microseconds must appear in
    // the file and the 789 nanoseconds must not. The service sees each later advance() of this
    // clock, so the clock is declared before it.
    testing::ManualClock _clock{testing::ManualClock().now() + 123456us + 789ns};
    AnalyticsService _history{_clock};
};

TEST_F(AnalyticsServiceTest, FirstSessionCreatesTheFileWithLocalTimes) {
    _history.load();
    EXPECT_TRUE(_history.sessions.empty());
    EXPECT_FALSE(std::filesystem::exists(historyFile()));

    // Rounded down before the 61 seconds are added, as the expected texts hold whole microseconds.
    const TimePoint start = std::chrono::floor<std::chrono::microseconds>(_clock.now());
    recordSession(61s);

    const std::string startText = formatDateTime({start, false});
    const std::string endText = formatDateTime({start + 61s, false});
    // Seven characters are the point and six digits.
    EXPECT_EQ(startText.substr(startText.size() - 7), ".123456");
    // The bytes are compared whole, so the order of the keys, the indent of two spaces and the
    // missing line end after the last brace are part of the format. 61 seconds are stored as 1
    // minute.
    EXPECT_EQ(readBytes(historyFile()), R"({
  "sessions": [
    {
      "started_at": ")" + startText + R"(",
      "ended_at": ")" + endText + R"(",
      "minutes": 1,
      "source": "manual"
    }
  ]
})");
}

// How a session started is kept in new records; records from before, or with a name this
// release does not know, read as before with no source, and are written back without one.
TEST_F(AnalyticsServiceTest, KeepsHowEachSessionStartedWhenItIsKnown) {
    // The source is given as raw JSON text so that a number, null or an object can stand there
    // too. Names must match exactly: "Schedule" with a capital reads as no source, just like an
    // unknown name.
    const struct {
        const char* source;  // the JSON text of "source", none: absent
        std::optional<SessionSource> read;
    } cases[] = {
        {nullptr, std::nullopt},
        {R"("manual")", SessionSource::manual},
        {R"("command_line")", SessionSource::commandLine},
        {R"("schedule")", SessionSource::schedule},
        {R"("app")", SessionSource::app},
        {R"("activity")", SessionSource::activity},
        {R"("teleport")", std::nullopt},
        {R"("Schedule")", std::nullopt},
        {"null", std::nullopt},
        {"3", std::nullopt},
        {R"({"kind": "app"})", std::nullopt},
    };
    std::string text = R"({"sessions": [)";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        text += std::string(i ? ", " : "") +
                R"({"started_at": "2025-03-01T09:30:00.000", "ended_at": )"
                R"("2025-03-01T10:00:00.000", "minutes": 30)" +
                (cases[i].source ? std::string(R"(, "source": )") + cases[i].source : "") + "}";
    }
    givenHistory(text + "]}");
    _history.load();
    ASSERT_EQ(_history.sessions.size(), std::size(cases)) << "an odd source never stops reading";

    // This session makes the service write the file again, which shows what becomes of the odd
    // sources read above.
    _history.sessionStarted(SessionSource::app);
    _clock.advance(2min);
    _history.sessionEnded();

    // ordered_json keeps the keys as they stand in the file, so the comparison below also covers
    // their order, with the source last.
    const auto written = nlohmann::ordered_json::parse(readBytes(historyFile())).at("sessions");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = cases[i].source ? cases[i].source : "absent";
        EXPECT_EQ(_history.sessions[i].source, cases[i].read) << name;
        auto expected = nlohmann::ordered_json::parse(
            R"({"started_at": "2025-03-01T09:30:00.000", "ended_at": "2025-03-01T10:00:00.000",)"
            R"( "minutes": 30})");
        // A source that was not recognised is expected to be gone from the rewritten record, not
        // kept as it was.
        if (cases[i].read) expected["source"] = nlohmann::ordered_json::parse(cases[i].source);
        EXPECT_EQ(written[i], expected) << name;
    }
    EXPECT_EQ(_history.sessions.back().source, SessionSource::app);
    EXPECT_EQ(written.back().at("source"), "app");
}

TEST_F(AnalyticsServiceTest, MinutesAreWholeAndBounded) {
    // Whole minutes are counted and the rest is dropped, so 120 seconds less a microsecond gives
    // 1. The result is held between 0 and 100000: a clock that went back 5 minutes gives 0, and
    // 100001 minutes give 100000.
    const struct {
        std::chrono::system_clock::duration length;
        std::int64_t minutes;
    } cases[] = {
        {0s, 0},
        {59s, 0},
        {60s, 1},
        {61s, 1},
        {120s - 1us, 1},
        {-5min, 0},  // the clock went back during the session
        {100000min, 100000},
        {100000min + 59s, 100000},
        {100001min, 100000},
        {std::chrono::hours(24 * 365 * 100), 100000},
    };
    _history.load();
    for (const auto& c : cases) {
        recordSession(c.length);
        EXPECT_EQ(_history.sessions.back().minutes, c.minutes) << c.length.count();
    }
    // One service runs through the whole table, so its records add up; the table is far shorter
    // than the 200 that are kept, so none has been dropped.
    EXPECT_EQ(recordsOnDisk(), std::size(cases));
}

// An end counts only after a start, and a start is used up by its end. The first half checks this
// with no file present, the second with a finished session, where the second end must leave the
// bytes as they are.
TEST_F(AnalyticsServiceTest, EndWithoutAStartWritesNothing) {
    _history.load();
    _history.sessionEnded();
    EXPECT_TRUE(_history.sessions.empty());
    EXPECT_FALSE(std::filesystem::exists(historyFile()));

    recordSession(5min);
    const std::string written = readBytes(historyFile());
    _history.sessionEnded();  // the session was already recorded
    EXPECT_EQ(_history.sessions.size(), 1u);
    EXPECT_EQ(readBytes(historyFile()), written);
}

// A rule that holds for moments must not push the sessions worth keeping out of the 200: its
// session under a minute leaves nothing behind, neither in memory nor on disk. The user's own
// sessions are kept whatever their length.
TEST_F(AnalyticsServiceTest, ARuleSessionShorterThanAMinuteLeavesNoRecord) {
    // The limit is exactly one minute: 60 seconds less a microsecond leaves no record, 60 seconds
    // do. It applies to the sources activity, app and schedule; manual and command line sessions
    // are kept even below it.
    const struct {
        SessionSource source;
        std::chrono::system_clock::duration length;
        bool recorded;
    } cases[] = {
        {SessionSource::activity, 30s, false},
        {SessionSource::app, 0s, false},
        {SessionSource::schedule, 60s - 1us, false},
        {SessionSource::activity, 60s, true},
        {SessionSource::app, 61s, true},
        {SessionSource::manual, 0s, true},
        {SessionSource::commandLine, 59s, true},
    };
    // The file has to exist before the loop, since the first case leaves no record and its bytes
    // are compared before and after.
    givenHistory(historyOf(3));
    _history.load();
    for (const auto& c : cases) {
        SCOPED_TRACE(sessionSourceName(c.source));
        const std::size_t before = _history.sessions.size();
        const std::string fileBefore = readBytes(historyFile());
        _history.sessionStarted(c.source);
        _clock.advance(c.length);
        _history.sessionEnded();
        EXPECT_EQ(_history.sessions.size(), before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(_history.sessions.back().source, c.source);
        } else {
            EXPECT_EQ(readBytes(historyFile()), fileBefore) << "nothing is written";
        }
        // Checked after both kinds of case, so a dropped session may not leave the list in memory
        // and the file with different counts.
        EXPECT_EQ(recordsOnDisk(), _history.sessions.size());
    }
}

// The 10 minutes before the second start are lost: they get no record of their own and are not
// added, so the result is 3 and not 13.
TEST_F(AnalyticsServiceTest, ASecondStartReplacesTheFirst) {
    _history.load();
    _history.sessionStarted();
    _clock.advance(10min);
    recordSession(3min);
    EXPECT_EQ(minutesOf(_history.sessions), std::vector<std::int64_t>{3});
}

// Before load() the service does not know what the file holds, and writing its own list then would
// replace a history that was never read. The session is kept in memory, and not even the data
// folder is created.
TEST_F(AnalyticsServiceTest, NothingIsWrittenBeforeLoad) {
    recordSession(2min);
    EXPECT_EQ(_history.sessions.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(_profile.dataDir()));
}

TEST_F(AnalyticsServiceTest, KeepsTheNewest200) {
    givenHistory(historyOf(200));
    _history.load();
    ASSERT_EQ(_history.sessions.size(), 200u);

    recordSession(7min);
    ASSERT_EQ(_history.sessions.size(), 200u);
    // The loaded records have the minutes 0 to 199. The new one makes 201, so record 0 goes and
    // record 1 becomes the oldest.
    EXPECT_EQ(_history.sessions.front().minutes, 1);
    EXPECT_EQ(_history.sessions.back().minutes, 7);
    // New sessions are stored in local time, unlike the loaded records, whose times end in Z.
    EXPECT_FALSE(_history.sessions.back().startedAt.utc);
    EXPECT_EQ(recordsOnDisk(), 200u);
}

// Loading does not shorten the list; the cap is applied when a session is added. 250 records and
// the new one make 251, so the 51 oldest, 0 to 50, go and record 51 comes first.
TEST_F(AnalyticsServiceTest, LongerHistoryIsLoadedWholeAndCappedAtTheNextSession) {
    givenHistory(historyOf(250));
    _history.load();
    EXPECT_EQ(_history.sessions.size(), 250u);

    recordSession(7min);
    ASSERT_EQ(_history.sessions.size(), 200u);
    EXPECT_EQ(_history.sessions.front().minutes, 51);
    EXPECT_EQ(_history.sessions.back().minutes, 7);
    EXPECT_EQ(recordsOnDisk(), 200u);
}

TEST_F(AnalyticsServiceTest, TimesReadWithAZoneAreWrittenBackInUtc) {
    givenHistory(R"({"sessions": [
        {"started_at": "2025-03-01T09:30:05.123Z", "ended_at": "2025-03-01T10:30:05.5+01:00",
         "minutes": 0},
        {"started_at": "2025-03-01T09:30:05.000042", "ended_at": "2025-03-01 09:45",
         "minutes": 15},
        {"started_at": "20250301T103005.5+0100", "ended_at": "20250301T0945", "minutes": 15},
        {"started_at": 20250301, "ended_at": "20250301T094500", "minutes": 0}]})");
    _history.load();
    // Needed only to have the loaded records written out again; it is the fifth record in the
    // file.
    recordSession(1min);

    const auto written = nlohmann::json::parse(readBytes(historyFile())).at("sessions");
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[0]["started_at"], "2025-03-01T09:30:05.123Z");
    // 10:30:05.5 at +01:00 is 09:30:05.5 in UTC. A time read without a zone stays local and is
    // written without a Z, as in the next record.
    EXPECT_EQ(written[0]["ended_at"], "2025-03-01T09:30:05.500Z");
    // Six digits are written when milliseconds cannot hold the fraction, as with 42 microseconds
    // here; the other times get three.
    EXPECT_EQ(written[1]["started_at"], "2025-03-01T09:30:05.000042");
    EXPECT_EQ(written[1]["ended_at"], "2025-03-01T09:45:00.000");
    // The basic form is read and written back in the extended one.
    EXPECT_EQ(written[2]["started_at"], "2025-03-01T09:30:05.500Z");
    EXPECT_EQ(written[2]["ended_at"], "2025-03-01T09:45:00.000");
    // The JSON number 20250301 is read as the date of the same digits, at midnight local time.
    EXPECT_EQ(written[3]["started_at"], "2025-03-01T00:00:00.000");
    EXPECT_EQ(written[3]["ended_at"], "2025-03-01T09:45:00.000");
}

// One stored file and what load() must make of it: the minutes of the records it reads, in order,
// and whether that was the whole file. readInFull decides whether the test expects a copy set
// aside.
struct LoadCase {
    const char* name;
    std::string text;
    std::vector<std::int64_t> minutesRead;
    bool readInFull;
};

// GoogleTest finds this by argument-dependent lookup and prints the name, not the bytes of the
// struct, when a case fails.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class HistoryFile : public AnalyticsServiceTest, public ::testing::WithParamInterface<LoadCase> {};

// Whatever the file holds, load() reports nothing and changes nothing on disk. A file that could
// not be read in full is copied aside before the next session replaces it.
TEST_P(HistoryFile, IsReadAsFarAsPossibleAndKeptAsideWhenNotWhole) {
    const auto& c = GetParam();
    givenHistory(c.text);
    ASSERT_NO_THROW(_history.load());
    EXPECT_EQ(minutesOf(_history.sessions), c.minutesRead);
    EXPECT_EQ(readBytes(historyFile()), c.text);

    // The planted text shows whether the service touches the copy: after a full read it must still
    // be there, otherwise the original bytes must have replaced it.
    writeBytes(asideFile(), "an older copy");
    recordSession(2min);
    // The rewritten file holds only the records that could be read and the new one, so what could
    // not be read survives only in the copy.
    EXPECT_EQ(recordsOnDisk(), c.minutesRead.size() + 1);
    EXPECT_EQ(readBytes(asideFile()), c.readInFull ? "an older copy" : c.text);

    writeBytes(asideFile(), "kept");
    recordSession(3min);
    EXPECT_EQ(readBytes(asideFile()), "kept");  // set aside once, before the first rewrite
}

// Reading stops at the first record that cannot be read. In MissingStart this one stands between
// records 1 and 2, and only 1 is expected.
const std::string kNoStart = R"({"ended_at": "2025-03-01T10:00:05Z", "minutes": 9})";

// A missing, null or empty session list is a whole file with no records, while a list of another
// type, or a top level that is not an object, is not. Minutes are less strict: 12.9 reads as 12,
// missing or null as 0, 1e300 as the largest 64-bit number, and -3 and 100001 stay as they are,
// but the text "5" makes the record unreadable. A number can stand for a date if it has the eight
// digits of one: 20250301 is read, 2025 is not. Nesting 20000 deep loses the records after it too.
INSTANTIATE_TEST_SUITE_P(
    AnalyticsService, HistoryFile,
    ::testing::Values(
        LoadCase{"SessionsNull", R"({"sessions": null})", {}, true},
        LoadCase{"NoSessionsKey", R"({"other": 1})", {}, true},
        LoadCase{"Empty", R"({"sessions": []})", {}, true},
        LoadCase{"UnknownKeys",
                 R"({"version": 2, "sessions": [{"note": "x", "minutes": 4, )"
                 R"("ended_at": "2025-03-01", "started_at": "2025-03-01"}]})",
                 {4},
                 true},
        LoadCase{"MinutesFractionMissingNull",
                 R"({"sessions": [{"started_at": "2025-03-01", "ended_at": "2025-03-01", )"
                 R"("minutes": 12.9}, {"started_at": "2025-03-01", "ended_at": "2025-03-01"}, )"
                 R"({"started_at": "2025-03-01", "ended_at": "2025-03-01", "minutes": null}]})",
                 {12, 0, 0},
                 true},
        LoadCase{
            "MinutesOutOfRangeKept",
            "{\"sessions\": [" + record(-3) + ", " + record(100001) + R"(, )" +
                R"({"started_at": "2025-03-01", "ended_at": "2025-03-01", "minutes": 1e300}]})",
            {-3, 100001, std::numeric_limits<std::int64_t>::max()},
            true},
        LoadCase{"DeeplyNested",
                 R"({"padding": )" + std::string(20000, '[') + std::string(20000, ']') +
                     ", \"sessions\": [" + record(1) + "]}",
                 {},
                 false},
        LoadCase{"SessionsObject", R"({"sessions": {}})", {}, false},
        LoadCase{"SessionsText", R"({"sessions": "none"})", {}, false},
        LoadCase{"TopLevelArray", "[" + record(1) + "]", {}, false},
        LoadCase{"EmptyFile", "", {}, false}, LoadCase{"Null", "null", {}, false},
        LoadCase{"Truncated", R"({"sessions": [)" + record(1), {}, false},
        LoadCase{
            "NotAnObject", "{\"sessions\": [" + record(1) + ", 5, " + record(2) + "]}", {1}, false},
        LoadCase{"MissingStart",
                 "{\"sessions\": [" + record(1) + ", " + kNoStart + ", " + record(2) + "]}",
                 {1},
                 false},
        LoadCase{"NullStart",
                 R"({"sessions": [{"started_at": null, "ended_at": "2025-03-01"}]})",
                 {},
                 false},
        LoadCase{"BasicForms",
                 R"({"sessions": [)"
                 R"({"started_at": "20250301", "ended_at": "20250301T0930", "minutes": 1}, )"
                 R"({"started_at": "20250301T093005", "ended_at": "20250301T093005.250", )"
                 R"("minutes": 2}, )"
                 R"({"started_at": "20250301T093005Z", "ended_at": "20250301T093005+0100", )"
                 R"("minutes": 3}, )" +
                     record(4) + "]}",
                 {1, 2, 3, 4},
                 true},
        LoadCase{"NumericBasicDate",
                 "{\"sessions\": [" + record(1) +
                     R"(, {"started_at": 20250301, "ended_at": "2025-03-01"}, )" + record(2) + "]}",
                 {1, 0, 2},
                 true},
        LoadCase{"NumericNotADate",
                 "{\"sessions\": [" + record(1) +
                     R"(, {"started_at": 2025, "ended_at": "2025-03-01"}, )" + record(2) + "]}",
                 {1},
                 false},
        LoadCase{"ImpossibleDate",
                 "{\"sessions\": [" + record(1) +
                     R"(, {"started_at": "2025-02-30T10:00:00Z", "ended_at": "2025-03-01"}]})",
                 {1},
                 false},
        LoadCase{
            "MinutesText",
            "{\"sessions\": [" + record(1) + ", " + record(2) +
                R"(, {"started_at": "2025-03-01", "ended_at": "2025-03-01", "minutes": "5"}]})",
            {1, 2},
            false}),
    [](const auto& info) { return std::string(info.param.name); });

// The record stays in memory when the file cannot be written, and goes with the next session.
TEST_F(AnalyticsServiceTest, FailedWriteIsReportedAndTheRecordKept) {
    std::filesystem::create_directories(historyFile());  // a folder where the file belongs
    _history.load();
    // The record joins the list before the file is written, so the exception leaves it in memory.
    EXPECT_THROW(recordSession(4min), std::system_error);
    EXPECT_EQ(minutesOf(_history.sessions), std::vector<std::int64_t>{4});

    std::filesystem::remove(historyFile());
    recordSession(5min);
    // The 4 minute record, which failed to be written before, reaches the file together with the
    // new one.
    EXPECT_EQ(recordsOnDisk(), 2u);
    // The folder that stood in the file's place held no history to keep, so no copy is made.
    EXPECT_FALSE(std::filesystem::exists(asideFile()));
}

}  // namespace
}  // namespace lumivo
