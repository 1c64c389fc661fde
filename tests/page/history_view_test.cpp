// The history view over the real page: opened from the footer and from the keyboard, read the
// way a screen reader reads it and the way it paints its bars, and closed with Escape.
#include "ui/history/history_view.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/local_calendar.h"
#include "core/services/analytics_service.h"
#include "page_fixture.h"
#include "support/shared_history.h"
#include "ui/home_page_ids.h"
#include "win32/system_library.h"

namespace lumivo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
namespace ids = page_ids;

// Lets std::unique_ptr own a COM reference: the object goes through Release, not delete, because
// it frees itself when its last reference is given back. unique_ptr does not call this for a null
// pointer.
struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

// What a screen reader reads of a window's own object: its name, value and role.
struct Reading {
    std::wstring name;
    std::wstring value;
    LONG role = 0;
};

// Takes over the string: copies it and then frees it, so the caller must not use `text`
// afterwards. The length comes from SysStringLen, not from a terminator. A null BSTR gives an
// empty string, and SysFreeString accepts null.
std::wstring take(BSTR text) {
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

// Asks the window for its client object through oleacc.dll and copies out what the tests compare.
// A property that is not answered with S_OK keeps its default, an empty string or role 0, so a
// missing name shows up as a failed comparison in the calling test and not here.
Reading readAccessible(HWND window) {
    static const win32::SystemLibrary oleacc{"oleacc.dll"};
    // Initialised after `oleacc` and, like it, kept for the rest of the process: the pointer is
    // good only while the library stays loaded.
    static HRESULT(WINAPI* const fromWindow)(HWND, DWORD, REFIID, void**) =
        oleacc.find("AccessibleObjectFromWindow");
    IAccessible* raw = nullptr;
    Reading reading;
    if (FAILED(fromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                          reinterpret_cast<void**>(&raw)))) {
        ADD_FAILURE() << "no accessible object";
        return reading;
    }
    // Takes over the reference that the call above handed out, so that it is released on return.
    const std::unique_ptr<IAccessible, Releaser> object(raw);
    VARIANT self{};
    // The properties below take a child number as a VT_I4 variant; CHILDID_SELF asks about the
    // object itself and not about an element inside it.
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    // `take` frees the name before `text` is reused for the value, so neither string leaks.
    if (object->get_accName(self, &text) == S_OK) reading.name = take(text);
    if (object->get_accValue(self, &text) == S_OK) reading.value = take(text);
    VARIANT role{};
    // A role may also come back as a string; only the numeric kind can be compared with the
    // ROLE_SYSTEM constants.
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) reading.role = role.lVal;
    return reading;
}

// Wednesday 12 March 2025 in the machine's own zone, far from any daylight-saving change.
constexpr year_month_day kToday = 2025y / March / 12;

class HistoryViewTest : public PageFixture {
protected:
    // Pins the clock to 15:00 on kToday, so that the day labels and week totals written out in the
    // tests hold on whatever day they run. The sessions the tests add all end before that moment.
    void SetUp() override {
        PageFixture::SetUp();
        clock.set(at(kToday, 15h));
        history().sessions.clear();  // the one history of the process, kept between tests
    }
    void TearDown() override {
        PageFixture::TearDown();
        history().sessions.clear();
    }

    static AnalyticsService& history() { return sharedHistory(); }
    // Turns local wall-clock time into an instant through the machine's own zone. The view shows
    // local times, so the expected texts hold in whichever zone the test runs.
    static TimePoint at(year_month_day day, minutes timeOfDay) {
        return SystemCalendar().toInstant(local_days{day} + timeOfDay);
    }
    // Adds the record straight to the history in memory, with no engine run behind it. Without a
    // `source` the session's row ends after its minutes.
    void givenSession(year_month_day startDay, minutes start, year_month_day endDay, minutes end,
                      std::optional<SessionSource> source = std::nullopt) {
        history().sessions.push_back(
            SessionRecord{DateTime{at(startDay, start)}, DateTime{at(endDay, end)}, 0, source});
    }

    HWND view() const { return control(ids::kHistoryView); }
    bool viewOpen() const { return view() && IsWindowVisible(view()); }
    HWND part(int id) const { return GetDlgItem(view(), id); }

    // A key pressed and released on the focused control, delivered as the program's loop does.
    void press(UINT key) {
        // GetFocus sees only the focus of the calling thread's windows and gives null when another
        // program has the keyboard, so the host is brought to the front first.
        SetForegroundWindow(host.get());
        const HWND target = GetFocus();
        ASSERT_NE(target, nullptr) << "nothing has the keyboard";
        PostMessageW(target, WM_KEYDOWN, key, 1);
        // Both messages are queued for the control that had the focus at the press, even if the
        // key down moves the focus. The top two bits of lParam mark a release of a key that was
        // down.
        PostMessageW(target, WM_KEYUP, key, 0xC0000001);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The page sees each message first. One that it has handled must not be dispatched as
            // well, or the key would act twice.
            if (page->handleDialogMessage(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};

// The three sessions last 180, 150 and 30 minutes. The week from Monday 10 March holds the first
// two, 330 minutes or 5 h 30 min. The one of 20 February lies outside both the week and the
// chart's 14 days, yet still gets a row.
TEST_F(HistoryViewTest, TheFooterButtonOpensTheSummaryForScreenReadersAndEscapeClosesIt) {
    givenSession(2025y / March / 10, 9h, 2025y / March / 10, 12h, SessionSource::schedule);
    // Crosses midnight: 23:00 to 24:00 gives Tuesday 1 h, and 00:00 to 01:30 gives Wednesday 1 h
    // 30 min. The list still shows it as one row of 150 min.
    givenSession(2025y / March / 11, 23h, kToday, 1h + 30min, SessionSource::manual);
    givenSession(2025y / February / 20, 10h, 2025y / February / 20, 10h + 30min);
    openPage();
    SetForegroundWindow(host.get());
    ASSERT_FALSE(viewOpen());

    click(ids::kHistoryButton);
    ASSERT_TRUE(viewOpen());
    EXPECT_EQ(GetFocus(), part(HistoryView::kCloseId)) << "CLOSE takes the keyboard";

    const Reading dialog = readAccessible(view());
    EXPECT_EQ(dialog.name, L"History");
    EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
    const Reading chart = readAccessible(part(HistoryView::kChartId));
    EXPECT_EQ(chart.role, ROLE_SYSTEM_CHART);
    EXPECT_EQ(chart.name, L"Hours awake per day, last 14 days");
    EXPECT_NE(chart.value.find(L"Thu 27 Feb: 0 min; Fri 28 Feb: 0 min;"), std::wstring::npos)
        << "the chart begins 13 days before today";
    EXPECT_NE(chart.value.find(L"Mon 10 Mar: 3 h 00 min; Tue 11 Mar: 1 h 00 min; "
                               L"Wed 12 Mar: 1 h 30 min"),
              std::wstring::npos)
        << "the night's session is split at midnight: "
        << std::string(chart.value.begin(), chart.value.end());

    // The rows run from the newest session to the oldest, not in the order they were added above.
    // The end carries its own date only when it falls on another day than the start.
    const struct {
        int id;
        std::wstring text;
    } lines[] = {
        {HistoryView::kWeekTotalId, L"This week (from Mon 10 Mar): 5 h 30 min"},
        {HistoryView::kLongestId, L"Longest session: 3 h 00 min, Mon 10 Mar"},
        {HistoryView::kFirstSessionRowId,
         L"Tue 11 Mar 23:00 \u2013 Wed 12 Mar 01:30 \u00B7 150 min \u00B7 manual"},
        {HistoryView::kFirstSessionRowId + 1,
         L"Mon 10 Mar 09:00 \u2013 12:00 \u00B7 180 min \u00B7 schedule"},
        {HistoryView::kFirstSessionRowId + 2, L"Thu 20 Feb 10:00 \u2013 10:30 \u00B7 30 min"},
    };
    for (const auto& line : lines) {
        const Reading reading = readAccessible(part(line.id));
        EXPECT_EQ(reading.role, ROLE_SYSTEM_STATICTEXT) << line.id;
        EXPECT_EQ(reading.name, line.text) << line.id;
    }
    EXPECT_FALSE(IsWindowVisible(part(HistoryView::kFirstSessionRowId + 3)))
        << "no empty rows for a screen reader to stumble on";

    press(VK_ESCAPE);
    EXPECT_FALSE(viewOpen());
    EXPECT_EQ(GetFocus(), control(ids::kHistoryButton)) << "the focus goes back where it was";
}

TEST_F(HistoryViewTest, OpensAndClosesFromTheKeyboardAloneAndKeepsTheKeyboardWhileOpen) {
    openPage();
    SetForegroundWindow(host.get());
    SetFocus(control(ids::kHistoryButton));

    press(VK_RETURN);
    ASSERT_TRUE(viewOpen()) << "Enter on HISTORY";
    EXPECT_EQ(readAccessible(part(HistoryView::kFirstSessionRowId)).name,
              L"No sessions recorded yet.");
    EXPECT_EQ(readAccessible(part(HistoryView::kLongestId)).name, L"Longest session: none yet");
    // CLOSE got the focus when the view opened, so Tab has to come back to it; the Space below
    // relies on that.
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), part(HistoryView::kCloseId)) << "Tab stays inside the view";
    press(VK_SPACE);
    EXPECT_FALSE(viewOpen()) << "Space on CLOSE";
    EXPECT_EQ(GetFocus(), control(ids::kHistoryButton));

    press(VK_SPACE);
    ASSERT_TRUE(viewOpen()) << "Space on HISTORY";
    press(VK_ESCAPE);
    EXPECT_FALSE(viewOpen());
    EXPECT_EQ(GetFocus(), control(ids::kHistoryButton));
}

TEST_F(HistoryViewTest, ASessionThatEndsWhileTheViewIsOpenShowsUpAtTheNextTick) {
    openPage();
    page->openHistory();
    ASSERT_TRUE(viewOpen());

    // Nothing tells the view about this record, so the row and the week total can change only when
    // the view reads the history again within the second that follows.
    givenSession(kToday, 14h, kToday, 14h + 45min, SessionSource::commandLine);
    timers.advance(1s);
    EXPECT_EQ(readAccessible(part(HistoryView::kFirstSessionRowId)).name,
              L"Wed 12 Mar 14:00 \u2013 14:45 \u00B7 45 min \u00B7 command line");
    EXPECT_EQ(readAccessible(part(HistoryView::kWeekTotalId)).name,
              L"This week (from Mon 10 Mar): 45 min");
}

// The bars as painted: one per day with time awake, today's in green, heights in proportion.
TEST_F(HistoryViewTest, TheChartPaintsOneBarPerDayAwakeInProportion) {
    givenSession(2025y / March / 10, 9h, 2025y / March / 10, 13h);  // 4 h
    givenSession(2025y / March / 11, 8h, 2025y / March / 11, 9h);   // 1 h
    givenSession(kToday, 10h, kToday, 12h);                         // 2 h, today
    openPage();
    page->openHistory();
    const HWND chart = part(HistoryView::kChartId);
    RECT size{};
    GetClientRect(chart, &size);
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen and not `memory`: a new memory DC holds a monochrome bitmap, and
    // one compatible with that would lose the bar colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.right, size.bottom);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // Has the chart paint into the bitmap before the call returns, so the pixels do not depend on
    // what covers the window on the screen.
    SendMessageW(chart, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);

    // Each run of bar-coloured columns, with the bar's colour and its height.
    struct Bar {
        COLORREF colour;
        int height;
    };
    const COLORREF accent = RGB(0xF0, 0xA2, 0x02);
    const COLORREF green = RGB(0x3D, 0xDC, 0x97);
    std::vector<Bar> bars;
    bool inBar = false;
    for (int x = 0; x < size.right; ++x) {
        // Counts the bar-coloured pixels of one column from top to bottom, which is the bar's
        // height there.
        int height = 0;
        COLORREF colour = 0;
        for (int y = 0; y < size.bottom; ++y) {
            const COLORREF pixel = GetPixel(memory, x, y);
            if (pixel == accent || pixel == green) {
                ++height;
                colour = pixel;
            }
        }
        // Day labels are never drawn in a bar's colour; thin text strokes are not bars.
        if (height > 1 && !inBar) bars.push_back({colour, height});
        // A bar is recorded at its first column only; a column with at most one such pixel ends
        // the run, so that the next tall column starts a new bar.
        inBar = height > 1;
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    // All of this comes before the assertions, as a failing ASSERT leaves the function at once.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);

    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].colour, accent);
    EXPECT_EQ(bars[1].colour, accent);
    EXPECT_EQ(bars[2].colour, green) << "today";
    // The tolerance allows for rounding to whole pixels, which the factor enlarges. If 4 h were 42
    // pixels high, 1 h would be 10.5, drawn as 10 or 11; times four that is 40 or 44, both within
    // 4 of 42.
    EXPECT_NEAR(bars[1].height * 4.0, bars[0].height, 4.0);
    EXPECT_NEAR(bars[2].height * 2.0, bars[0].height, 4.0);
}

}  // namespace
}  // namespace lumivo::testing
