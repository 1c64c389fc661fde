#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace lumivo {

// How the language in use writes a day and a time of day, and the day its weeks start on, as
// the platform's locale data has it. Where the platform gives none, the catalog's words and a
// week from Monday.
struct LocaleFormats {
    // "Mon 3 Mar", "3. Mär.", "3月3日(月)"; empty for a day it cannot write.
    std::function<std::string(std::chrono::year_month_day)> day;
    // "09:30", "9:30 AM"; empty for a time it cannot write.
    std::function<std::string(std::chrono::hh_mm_ss<std::chrono::minutes>)> time;
    std::chrono::weekday firstDayOfWeek = std::chrono::Monday;
};

// Set on the UI thread with the language; read on it.
const LocaleFormats& localeFormats();
void useLocaleFormats(LocaleFormats formats);

}  // namespace lumivo
