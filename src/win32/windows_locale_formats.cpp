#include "win32/windows_locale_formats.h"

#include <windows.h>

#include <optional>
#include <string>

#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

std::optional<std::wstring> localeInfo(const std::wstring& locale, LCTYPE what) {
    wchar_t value[80] = {};
    if (GetLocaleInfoEx(locale.c_str(), what, value, 80) <= 0) return std::nullopt;
    return std::wstring(value);
}

SYSTEMTIME systemTimeOf(std::chrono::year_month_day date) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    time.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    time.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    time.wDayOfWeek =
        static_cast<WORD>(std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding());
    return time;
}

// The locale's pattern for a day of the month ("MMMM d", "d. MMMM"), with the month's short name
// and the weekday's before it: the history's rows have no room for long names.
std::optional<std::wstring> dayPicture(const std::wstring& locale) {
    std::optional<std::wstring> monthDay = localeInfo(locale, LOCALE_SMONTHDAY);
    if (!monthDay || monthDay->find(L'M') == std::wstring::npos) return std::nullopt;
    for (std::size_t at = monthDay->find(L"MMMM"); at != std::wstring::npos;
         at = monthDay->find(L"MMMM")) {
        monthDay->replace(at, 4, L"MMM");
    }
    return L"ddd " + *monthDay;
}

// The user's own locale where it is of the language ("en-GB" for English), so that a language's
// days and times are written as the user's region writes them; the language's own elsewhere.
std::wstring localeFor(std::string_view languageCode) {
    const std::wstring language = widen(languageCode);
    wchar_t user[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH) > 0) {
        const std::wstring_view own(user);
        if (own == language || (own.starts_with(language) && own.size() > language.size() &&
                                own[language.size()] == L'-')) {
            return std::wstring(own);
        }
    }
    return language;
}

}  // namespace

LocaleFormats windowsLocaleFormats(std::string_view languageCode) {
    const std::wstring locale = localeFor(languageCode);
    LocaleFormats formats;
    // LOCALE_IFIRSTDAYOFWEEK counts from Monday (0) to Sunday (6).
    if (const auto first = localeInfo(locale, LOCALE_IFIRSTDAYOFWEEK);
        first && first->size() == 1 && (*first)[0] >= L'0' && (*first)[0] <= L'6') {
        formats.firstDayOfWeek =
            std::chrono::weekday{static_cast<unsigned>((*first)[0] - L'0' + 1) % 7};
    }
    if (const auto picture = dayPicture(locale)) {
        formats.day = [locale, picture = *picture](std::chrono::year_month_day date) {
            const SYSTEMTIME time = systemTimeOf(date);
            wchar_t text[80] = {};
            if (GetDateFormatEx(locale.c_str(), 0, &time, picture.c_str(), text, 80, nullptr) <= 0)
                return std::string();
            return narrow(text);
        };
    }
    formats.time = [locale](std::chrono::hh_mm_ss<std::chrono::minutes> clock) {
        SYSTEMTIME time{};
        time.wYear = 2000;
        time.wMonth = 1;
        time.wDay = 1;
        time.wHour = static_cast<WORD>(clock.hours().count());
        time.wMinute = static_cast<WORD>(clock.minutes().count());
        wchar_t text[40] = {};
        if (GetTimeFormatEx(locale.c_str(), TIME_NOSECONDS, &time, nullptr, text, 40) <= 0)
            return std::string();
        return narrow(text);
    };
    return formats;
}

}  // namespace lumivo::win32
