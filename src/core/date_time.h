#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports/clock.h"

namespace lumivo {

// An instant as the history file spells it. Times this program takes from its clock are local
// and written without a zone; a time read with a zone ("Z" or an offset) remembers that, so it is
// written back in UTC with a trailing "Z".
struct DateTime {
    TimePoint time{};
    bool utc = false;

    bool operator==(const DateTime&) const = default;
};

// "YYYY-MM-DDTHH:MM:SS.mmm", then three more digits when the microseconds are not zero, then
// "Z" for a UTC time. Digits below the microsecond are dropped. An instant that the platform
// cannot express in local time is written in UTC, with its "Z", rather than lost.
std::string formatDateTime(const DateTime& value);

// Reads "YYYY-MM-DD", optionally followed by 'T' or a space and "HH:MM", ":SS", a fraction of
// any length after '.' or ',' (digits beyond the microsecond are dropped), and a zone: "Z", "z",
// "+HH:MM", "+HHMM" or "+HH" (or '-'). The basic form without the hyphens and colons is read
// alike ("YYYYMMDD", "YYYYMMDDTHHMM", "YYYYMMDDTHHMMSS.fff+HHMM"); one text does not mix the
// two. Without a zone the text is a local time. Anything else, an impossible date or time, or
// an instant the clock cannot hold, gives none.
std::optional<DateTime> parseDateTime(std::string_view text);

// The first instant after `now` at which the local clock reads hour:minute:00 (today or
// tomorrow). A time that daylight saving time skips that day comes as the clock moves it (02:30
// on the night the clocks go forward at 02:00 is 03:30). None when the platform cannot say.
std::optional<TimePoint> nextLocalTimeOfDay(TimePoint now, int hour, int minute);

}  // namespace lumivo
