#pragma once

#include <array>
#include <memory>

#include "core/history_summary.h"
#include "core/local_calendar.h"
#include "ui/dialogs/barrier_picture.h"
#include "ui/history/history_chart.h"
#include "ui/widgets/flat_button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/widget.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The history over the page, in the look of the page's dialogs: a card over a dimmed picture of
// the page with the chart of the last two weeks, this week's total, the longest session and the
// newest sessions. Its texts are windows of their own, so screen readers read each of them.
// Escape, CLOSE or a click beside the card close it, and the focus goes back where it was.
class HistoryView final : public Widget {
public:
    // Child control ids, for tests and accessibility tools.
    static constexpr int kChartId = 1;
    static constexpr int kWeekTotalId = 2;
    static constexpr int kLongestId = 3;
    static constexpr int kCloseId = 4;
    static constexpr int kFirstSessionRowId = 10;  // then one id per row, newest first

    // Created hidden, over owner's client area; owner should have WS_CLIPCHILDREN.
    HistoryView(HWND owner, int id);

    // Shows summary (row texts in calendar's local time) and gives CLOSE the keyboard.
    void open(const HistorySummary& summary, const LocalCalendar& calendar);
    // New content while open; only what changed is repainted.
    void update(const HistorySummary& summary, const LocalCalendar& calendar);
    void close();
    bool isOpen() const;
    // Follows the owner's size or DPI.
    void layout();
    // The window went out of sight: the picture of the page goes until the next paint.
    void releaseBarrier() { _barrier.release(); }

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _createControls();
    void _arrange();
    bool _inCard(LPARAM mousePosition) const;
    void _onKeyDown(WPARAM key);

    HWND _owner;
    std::unique_ptr<HistoryChart> _chart;
    std::unique_ptr<TextLabel> _weekTotal;
    std::unique_ptr<TextLabel> _longest;
    std::array<std::unique_ptr<TextLabel>, HistorySummary::kRecentSessions> _rows;
    std::unique_ptr<FlatButton> _closeButton;
    RECT _card{};
    HWND _previousFocus = nullptr;
    BarrierPicture _barrier;
    bool _barrierPressed = false;
};

}  // namespace lumivo
