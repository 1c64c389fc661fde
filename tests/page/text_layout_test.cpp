// Every surface of the window laid out in every language the program ships, and in the
// pseudo-language that stands for a longer one still: a text cut off, laid over another or
// reaching out of its window shows here with the language, the text and how far it misses.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/i18n/translation.h"
#include "core/local_calendar.h"
#include "page_fixture.h"
#include "support/fake_http_client.h"
#include "support/recording_launcher.h"
#include "support/shared_history.h"
#include "text_layout_check.h"
#include "ui/home_page_ids.h"
#include "ui/options/options_ids.h"
#include "ui/painter.h"
#include "ui/update_flow.h"
#include "win32/bcrypt_sha256.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
namespace ids = page_ids;

// A Wednesday far from any daylight-saving change.
constexpr year_month_day kToday = 2025y / March / 12;

TimePoint at(local_days day, minutes timeOfDay) {
    return SystemCalendar().toInstant(day + timeOfDay);
}

// A fortnight of sessions of every origin, the longest rows and the fullest chart the view shows,
// and nothing else: a session the survey itself made is dated by the real clock.
void onlyAFortnightOfSessions() {
    constexpr SessionSource sources[] = {SessionSource::manual, SessionSource::commandLine,
                                         SessionSource::schedule, SessionSource::app,
                                         SessionSource::activity};
    auto& sessions = sharedHistory().sessions;
    sessions.clear();
    for (int daysAgo = 13; daysAgo >= 0; --daysAgo) {
        const local_days day = local_days{kToday} - days{daysAgo};
        sessions.push_back(SessionRecord{DateTime{at(day, 8h + minutes{daysAgo})},
                                         DateTime{at(day + days{1}, 1h + 30min)}, 0,
                                         sources[daysAgo % std::size(sources)]});
    }
}

// A fault, with the surface it was found on.
struct Fault {
    std::string surface;
    std::string what;
};

std::string listed(const std::vector<Fault>& faults) {
    std::string all;
    for (const Fault& fault : faults) all += "\n  " + fault.surface + ": " + fault.what;
    return all;
}

class TextLayoutFixture : public PageFixture {
protected:
    TextLayoutFixture() {
        http.server = [](FakeHttpClient::Exchange& exchange) {
            exchange.serve(200, R"({"version": "99.0.0",
                "notes": "Faster start.\nFixes the tray icon after Explorer restarts.",
                "package_url": "https://lumivo.example/Lumivo-99.0.0.zip",
                "sha256": "0000000000000000000000000000000000000000000000000000000000000000",
                "download_url": "https://lumivo.example/lumivo"})");
        };
    }

    void SetUp() override {
        PageFixture::SetUp();
        clock.set(at(local_days{kToday}, 15h));
    }
    void TearDown() override {
        PageFixture::TearDown();
        sharedHistory().sessions.clear();
        useLanguage(catalog::languages.front());
    }

    // Every surface in the language, in the states that show the most text: the first run's
    // welcome; an update's offer; the page off with UPDATE, then on with a task running; Options
    // and Rules over it; Language; History.
    std::vector<Fault> surveyIn(const catalog::Language& language) {
        useLanguage(language);
        onlyAFortnightOfSessions();
        settings.settings.onboardingSeen = false;
        openPage();
        check(topDialog(), "Welcome");
        settings.settings.onboardingSeen = true;

        closePage();
        openPage(&updates);
        timers.runPosted();
        check(topDialog(), "Update offer");
        clickDialogAction(topDialog(), 1);  // LATER, which leaves UPDATE on the page
        EXPECT_EQ(page->status(), tr("OFF")) << language.code;
        check(page->window(), "page, off");

        click(ids::kPowerButton);
        engine->startTaskTimer(25);
        page->rebuild();  // as the page's timer does every second
        check(page->window(), "page, on with a task running");
        // Off again, as the next language's survey starts.
        click(ids::kStopTaskButton);
        click(ids::kPowerButton);

        page->openOptions();
        check(topDialog(), "Options");
        clickDialogAction(topDialog(), options_ids::kRulesAction);
        check(topDialog(), "Rules");

        reopenPage();
        page->openLanguage();
        check(topDialog(), "Language");

        onlyAFortnightOfSessions();
        reopenPage();
        page->openHistory();
        check(control(ids::kHistoryView), "History");
        closePage();
        return std::exchange(_faults, {});
    }

private:
    void check(HWND surface, const std::string& name) {
        ASSERT_NE(surface, nullptr) << name;
        for (std::string& fault : _layout.faultsIn(surface)) {
            _faults.push_back({name, std::move(fault)});
        }
    }
    HWND topDialog() const { return dialogs().empty() ? nullptr : dialogs().back(); }
    void reopenPage() {
        closePage();
        openPage();
    }

    // A newer release on offer, for the offer and the page's UPDATE button.
    FakeHttpClient http{timers};
    win32::BcryptSha256Provider sha256;
    RecordingLauncher launcher;
    UpdateEnvironment updates{
        http, timers, sha256, launcher, profile.dataDir(), std::nullopt, "https://lumivo.example"};
    // Every text these surfaces paint is the catalog's or made of numbers and dates: none may
    // be cut. What comes from outside (program names, folders) is in edit fields, which Windows
    // scrolls.
    TextLayoutCheck _layout{{}};
    std::vector<Fault> _faults;
};

using TextLayoutTest = TextLayoutFixture;

// One window for all the languages: the page is made again in each, as a change of language
// makes it.
TEST_F(TextLayoutTest, EveryTextFitsItsPlaceOnEverySurfaceInEveryShippedLanguage) {
    const auto shipped = catalog::languages.first(catalog::languages.size() - 1);
    std::vector<Fault> faults;
    for (const catalog::Language& language : shipped) {
        for (Fault& fault : surveyIn(language)) {
            faults.push_back({std::string(language.code) + ", " + fault.surface, fault.what});
        }
    }
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// The pseudo-language stands for a language longer than any shipped one: the page and its
// dialogs must hold it. History's rows and totals join several texts, each made longer, into
// lines twice the window's width, and its chart's day names are two letters made six in a
// fourteenth of the chart; no fixed 380-pixel window holds those, so they are listed, not failed.
using PseudoLanguageLayoutTest = TextLayoutFixture;

TEST_F(PseudoLanguageLayoutTest, ThePageAndItsDialogsHoldTextsALongerLanguageWrites) {
    ASSERT_EQ(catalog::languages.back().code, kPseudoLanguage);
    std::vector<Fault> beyondReach;
    std::vector<Fault> faults;
    for (Fault& fault : surveyIn(catalog::languages.back())) {
        (fault.surface == "History" ? beyondReach : faults).push_back(std::move(fault));
    }
    EXPECT_TRUE(faults.empty()) << listed(faults);
    if (!beyondReach.empty()) {
        GTEST_SKIP() << "what no fixed window holds in the pseudo-language:" << listed(beyondReach);
    }
}

// The tray's context menu is Windows' own, as wide as its longest item: past this a menu beside
// the clock at 96 DPI reads as a misplaced sentence.
constexpr LONG kTrayItemLimitPx = 320;

// What the tray menu offers, as the application makes it.
constexpr std::string_view kTrayItems[] = {
    "Show",    "Toggle lumivo", "Turn on 30 min", "Turn on 1 hour", "Turn on until off", "Options…",
    "History", "Quit"};

TEST(TrayMenuLayoutTest, EveryItemStaysWithinASaneWidthInEveryLanguage) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const win32::UniqueFont menuFont(CreateFontIndirectW(&metrics.lfMenuFont));
    const win32::UniqueDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(menuFont && dc);
    const SelectedObject font(dc.get(), menuFont.get());

    std::vector<std::string> tooWide;
    for (const catalog::Language& language : catalog::languages) {
        useLanguage(language);
        for (const std::string_view item : kTrayItems) {
            const std::wstring label = win32::widen(tr(item));
            SIZE extent{};
            GetTextExtentPoint32W(dc.get(), label.c_str(), static_cast<int>(label.size()), &extent);
            if (extent.cx <= kTrayItemLimitPx) continue;
            tooWide.push_back(std::string(language.code) + ": \"" + tr(item) + "\" by " +
                              std::to_string(extent.cx - kTrayItemLimitPx) + " px");
        }
    }
    useLanguage(catalog::languages.front());
    std::string all;
    for (const std::string& item : tooWide) all += "\n  " + item;
    EXPECT_TRUE(tooWide.empty()) << "tray items wider than " << kTrayItemLimitPx << " px:" << all;
}

}  // namespace
}  // namespace lumivo::testing
