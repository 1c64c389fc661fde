#pragma once

#include <string>
#include <vector>

#include "core/history_summary.h"
#include "ui/widgets/widget.h"

namespace lumivo {

class Painter;

// A bar chart of the hours awake on each day of the history summary, oldest on the left, with
// each bar's weekday and day of the month under it. Screen readers read it as a chart whose
// value lists every day; its window text says the same.
class HistoryChart final : public Widget {
public:
    HistoryChart(HWND parent, int id);

    void setDays(std::vector<DayTotal> days);
    // "Mon 3 Mar: 2 h 05 min; Tue 4 Mar: 0 min; ..."
    const std::wstring& reading() const { return _reading; }

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _paintScale(Painter& painter, RECT plot, int hours);
    void _paintBar(Painter& painter, RECT slot, const DayTotal& day, double secondsPer96,
                   bool today);

    std::vector<DayTotal> _days;
    std::wstring _reading;
};

}  // namespace lumivo
