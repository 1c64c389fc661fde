/*
 * Checks that status lines are translated only where they are shown. The engine writes its lines
 * in English; statusDisplayText, the page model and the glance each take such a line and give the
 * text for the current language. In English the line must come out unchanged, and in the
 * pseudo-language its wording must differ while times, minutes and program names stay. The
 * language is shared by the whole program, so a guard object sets it for one test and restores
 * English at the end.
 */
#include "core/session/status_display.h"

#include <gtest/gtest.h>

#include <string>

#include "core/i18n/translation.h"
#include "core/local_calendar.h"
#include "core/page/page_model.h"
#include "core/session/session_glance.h"
#include "support/engine_fixture.h"

namespace lumivo::testing {
namespace {

// The pseudo-language for the test's length; English again after it, as every other test
// expects.
class PseudoLanguage {
public:
    PseudoLanguage() { useLanguage(*shippedLanguage("qps-ploc")); }
    ~PseudoLanguage() { useLanguage(*shippedLanguage("en")); }
    // A copy's destructor would switch back to English while the first object is still in use.
    PseudoLanguage(const PseudoLanguage&) = delete;
    PseudoLanguage& operator=(const PseudoLanguage&) = delete;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(StatusDisplay, EnglishReadsEveryLineAsTheEngineWroteIt) {
    // Includes lines that are easy to take apart wrongly: a program name containing " - ", an
    // "auto-off" without a number, and a line that is neither ON nor OFF.
    const char* const lines[] = {
        "OFF",
        "OFF - timer ended",
        "OFF - error",
        "OFF - battery low",
        "OFF - locked",
        "OFF - lid closed",
        "OFF - process ended",
        "OFF - rule ended",
        "ON - Awake 00:00:01",
        "ON - Awake 01:02:03 - auto-off 90m",
        "ON - Awake 01:02:03 - schedule",
        "ON - Awake 01:02:03 - auto-off 90m - activity",
        "ON - Awake 01:02:03 - my - tool.exe",
        "ON - Awake 01:02:03 - auto-off soon",
        "Starting",
    };
    for (const char* line : lines) EXPECT_EQ(statusDisplayText(line), line);
}

TEST(StatusDisplay, ATranslationKeepsTheNumbersAndTheProgramsName) {
    const PseudoLanguage pseudo;
    const struct {
        const char* line;
        std::vector<std::string> kept;
    } cases[] = {
        {"OFF", {}},
        {"OFF - timer ended", {}},
        {"OFF - lid closed", {}},
        {"OFF - rule ended", {}},
        {"ON - Awake 00:00:01", {"00:00:01"}},
        {"ON - Awake 01:02:03 - auto-off 90m", {"01:02:03", "90"}},
        {"ON - Awake 01:02:03 - schedule", {"01:02:03"}},
        {"ON - Awake 01:02:03 - auto-off 90m - obs64.exe", {"01:02:03", "90", "obs64.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string shown = statusDisplayText(c.line);
        EXPECT_NE(shown, c.line);
        for (const std::string& part : c.kept) EXPECT_TRUE(contains(shown, part)) << shown;
    }
    // The rules' own word is translated, a program called the same is not.
    EXPECT_FALSE(contains(statusDisplayText("ON - Awake 00:00:01 - schedule"), "schedule"));
    // A line of no known form is passed through untouched, even in another language.
    EXPECT_EQ(statusDisplayText("Starting"), "Starting");
}

class TranslatedStatusTest : public EngineFixture {
protected:
    // The real calendar will do here, as the session is timed in minutes and no time of day is
    // compared.
    SystemCalendar calendar;
};

// Scripts match ON and OFF in what --status prints; only the page and the tray translate it.
TEST_F(TranslatedStatusTest, TheStatusLineStaysEnglishWhereThePageAndTheTrayTranslateIt) {
    const PseudoLanguage pseudo;
    engine.turnOn(30);
    const std::string line = engine.buildStatus();
    ASSERT_TRUE(line.starts_with("ON - Awake ")) << line;

    // The page shows translated text but must still recognise the session as on, which it can tell
    // only from the English line it was given.
    const PageModel page = pageModelOf({line, "AC 100% - plugged in", ""}, {}, {});
    EXPECT_NE(page.status, line);
    EXPECT_TRUE(page.on);
    const SessionGlance on = sessionGlanceOf(engine, line, calendar);
    EXPECT_FALSE(contains(on.tooltip, "Lumivo - ON")) << on.tooltip;
    EXPECT_FALSE(contains(on.notice, "min left")) << on.notice;

    engine.turnOff({.status = "OFF - timer ended"});
    ASSERT_EQ(lastStatus(), "OFF - timer ended");
    // Once off, the engine's own line no longer says why. The reason reaches the glance only
    // through the last announced status, which is why that is passed below.
    EXPECT_EQ(engine.buildStatus(), "OFF");
    const SessionGlance off = sessionGlanceOf(engine, lastStatus(), calendar);
    EXPECT_FALSE(contains(off.notice, "timer ended")) << off.notice;
    EXPECT_TRUE(contains(off.notice, statusDisplayText("OFF - timer ended"))) << off.notice;
}

}  // namespace
}  // namespace lumivo::testing
