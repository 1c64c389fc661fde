#include "ui/history/history_chart.h"

#include <algorithm>
#include <string>

#include "core/history_texts.h"
#include "core/i18n/translation.h"
#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/painter.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr int kLabelsHeight96 = 22;
constexpr int kScaleWidth96 = 26;
constexpr int kPadding96 = 6;
constexpr int kBarGap96 = 5;
constexpr int kSecondsPerHour = 3600;

// The scale's top in whole hours: at least one, and no more than a day holds.
int scaleHours(const std::vector<DayTotal>& days) {
    // Rounds up to whole hours: 3601 s gives 2, 7200 s also gives 2. The floor of 1 keeps the
    // scale above zero when there are no days; 25 is the length of a day on which the clocks go
    // back.
    std::chrono::seconds most{0};
    for (const auto& day : days) most = std::max(most, day.awake);
    const auto hours = (most.count() + kSecondsPerHour - 1) / kSecondsPerHour;
    return static_cast<int>(std::clamp<long long>(hours, 1, 25));
}

std::wstring chartName() { return win32::widen(tr("Hours awake per day, last 14 days")); }

std::string readingOf(const std::vector<DayTotal>& days) {
    std::string text;
    for (const auto& day : days) text += (text.empty() ? "" : "; ") + dayTotalText(day);
    return text;
}

}  // namespace

HistoryChart::HistoryChart(HWND parent, int id) {
    static const win32::WindowClass chartClass(describeClass(L"LumivoHistoryChart"));
    createWindow(chartClass, parent, id, WS_VISIBLE);
    ::SetWindowTextW(window(), chartName().c_str());
}

void HistoryChart::setDays(std::vector<DayTotal> days) {
    if (days == _days) return;
    _days = std::move(days);
    const std::string reading = readingOf(_days);
    _reading = win32::widen(reading);
    const std::string text =
        fill(tr("Hours awake per day, last 14 days: {days}"), {{"days", reading}});
    ::SetWindowTextW(window(), win32::widen(text).c_str());
    invalidate();
}

LRESULT HistoryChart::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto describe = [this] {
        return AccessibleFacts{.role = ROLE_SYSTEM_CHART,
                               .name = chartName(),
                               .value = _reading,
                               .state = STATE_SYSTEM_READONLY};
    };
    if (const auto answered =
            answerAccessibility(window(), message, wParam, lParam, describe, {})) {
        return *answered;
    }
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return defaultHandling(message, wParam, lParam);
}

void HistoryChart::paint(HDC dc) {
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter painter(dc, dpi());
    const RECT box = bounds96();
    painter.fill(box, Brand::panelInset);
    painter.frame(box, Brand::border);

    // The extra 6 at the top makes room for the upper half of the hours label, which is centred on
    // the plot's top line.
    const RECT plot{box.left + kScaleWidth96, box.top + kPadding96 + 6, box.right - kPadding96,
                    box.bottom - kLabelsHeight96};
    const int hours = scaleHours(_days);
    _paintScale(painter, plot, hours);
    if (!_days.empty()) {
        const double slotWidth = double(plot.right - plot.left) / double(_days.size());
        // Seconds that one unit of height stands for: 2 hours over a plot 60 high give 120, so
        // 5400 s awake makes a bar of 45.
        const double secondsPer96 = double(hours) * kSecondsPerHour / (plot.bottom - plot.top);
        for (std::size_t i = 0; i < _days.size(); ++i) {
            // Both edges come from the running product, so rounding leaves no gaps between slots:
            // 7 days over 100 units put the third slot at 28 to 42 and the fourth at 42 to 57. The
            // last day is coloured as today, so the days must come oldest first.
            const RECT slot{plot.left + static_cast<int>(slotWidth * double(i)), plot.top,
                            plot.left + static_cast<int>(slotWidth * double(i + 1)), box.bottom};
            _paintBar(painter, slot, _days[i], secondsPer96, i + 1 == _days.size());
        }
    }
    ::RestoreDC(dc, saved);
}

void HistoryChart::_paintScale(Painter& painter, RECT plot, int hours) {
    const TextStyle scale = Brand::mono(7, Brand::muted);
    // The top line is the scale's value; the bottom one is zero.
    painter.fill(RECT{plot.left, plot.top, plot.right, plot.top + 1}, Brand::border);
    painter.fill(RECT{plot.left, plot.bottom, plot.right, plot.bottom + 1}, Brand::border);
    const int left = plot.left - kScaleWidth96 + kPadding96 - 2;
    painter.text(RECT{left, plot.top - 6, plot.left - 3, plot.top + 6},
                 win32::widen(fill(tr("{hours} h"), {{"hours", std::to_string(hours)}})), scale,
                 TextAlign::right);
    painter.text(RECT{left, plot.bottom - 6, plot.left - 3, plot.bottom + 6}, L"0", scale,
                 TextAlign::right);
}

void HistoryChart::_paintBar(Painter& painter, RECT slot, const DayTotal& day, double secondsPer96,
                             bool today) {
    // The slot reaches down to the box's bottom to include the labels; this must take off the same
    // height as paint does for the plot.
    const int plotBottom = slot.bottom - kLabelsHeight96;
    const auto height = static_cast<int>(double(day.awake.count()) / secondsPer96 + 0.5);
    // Any time awake shows at least a sliver, so a short day is never read as none.
    const int barHeight = day.awake.count() > 0 ? std::max(height, 2) : 0;
    // The odd gap of 5 is split into 2 on the left and 3 on the right, and the top is held at the
    // slot's top so that no bar rises above the scale.
    const RECT bar{slot.left + kBarGap96 / 2, std::max<int>(plotBottom - barHeight, slot.top),
                   slot.right - (kBarGap96 + 1) / 2, plotBottom};
    if (barHeight > 0) painter.fill(bar, today ? Brand::green : Brand::accent);

    const TextStyle label = Brand::mono(7, today ? Brand::textPrimary : Brand::muted,
                                        today ? Brand::bold : Brand::normal);
    const std::wstring weekday = win32::widen(weekdayInitials(day.date));
    const std::wstring dayOfMonth =
        day.date.ok() ? std::to_wstring(unsigned(day.date.day())) : std::wstring(L"?");
    painter.text(RECT{slot.left, plotBottom + 2, slot.right, plotBottom + 11}, weekday, label,
                 TextAlign::center);
    painter.text(RECT{slot.left, plotBottom + 11, slot.right, plotBottom + 20}, dayOfMonth, label,
                 TextAlign::center);
}

}  // namespace lumivo
