// The page's share of the history view: opening it and keeping it current while it is open.
#include "core/history_summary.h"
#include "core/i18n/locale_formats.h"
#include "core/local_calendar.h"
#include "core/services/analytics_service.h"
#include "core/services/lumivo_service.h"
#include "ui/home_page_ids.h"
#include "ui/page/home_page_state.h"

namespace lumivo {

namespace {

const LocalCalendar& userCalendar() {
    static const SystemCalendar calendar;
    return calendar;
}

HistorySummary currentSummary(const AnalyticsService& history, const LumivoService& service) {
    return summarizeHistory(history.sessions, service.clock().now(), userCalendar(),
                            localeFormats().firstDayOfWeek);
}

}  // namespace

void HomePage::State::openHistory() {
    if (!_mounted()) return;
    if (!_history) _history = std::make_unique<HistoryView>(_window.get(), page_ids::kHistoryView);
    _history->open(currentSummary(_ports.history, _service), userCalendar());
}

void HomePage::State::_syncHistory() {
    // A session that ends while the history is open shows up in it at once.
    if (_history && _history->isOpen())
        _history->update(currentSummary(_ports.history, _service), userCalendar());
}

HWND HomePage::State::_modalTop() const {
    const HWND dialog = _dialogs->topWindow();
    const HWND history = _history && _history->isOpen() ? _history->window() : nullptr;
    if (!dialog || !history) return dialog ? dialog : history;
    // Both open: the one higher in the z-order, which Windows lists first, has the keyboard.
    for (HWND child = GetWindow(_window.get(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == dialog || child == history) return child;
    }
    return dialog;
}

}  // namespace lumivo
