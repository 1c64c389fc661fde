#include "date_time.h"

#include <charconv>
#include <ctime>

namespace lumivo {

namespace {

using std::chrono::microseconds;
using Micros = std::chrono::sys_time<microseconds>;

struct CalendarFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool localFields(std::time_t t, CalendarFields& out) {
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) return false;
#else
    if (localtime_r(&t, &tm) == nullptr) return false;
#endif
    out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
}

CalendarFields utcFields(std::chrono::sys_seconds t) {
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{t - day};
    return {static_cast<int>(date.year()),
            static_cast<int>(unsigned(date.month())),
            static_cast<int>(unsigned(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count())};
}

// The instant the local calendar fields name, with the platform deciding daylight saving time.
std::optional<std::time_t> fromLocalFields(const CalendarFields& fields) {
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_sec = fields.second;
    tm.tm_isdst = -1;
    // A successful mktime sets the weekday; that tells a failure from the instant one second
    // before 1970, which mktime also returns as -1.
    tm.tm_wday = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && tm.tm_wday == -1) return std::nullopt;
    return t;
}

// system_clock counts in units finer than microseconds, so its range is narrower than a
// four-digit year: refuse what it cannot hold instead of overflowing.
std::optional<TimePoint> toTimePoint(Micros t) {
    const auto earliest = std::chrono::ceil<microseconds>(TimePoint::min());
    const auto latest = std::chrono::floor<microseconds>(TimePoint::max());
    if (t < earliest || t > latest) return std::nullopt;
    return std::chrono::time_point_cast<TimePoint::duration>(t);
}

void appendNumber(std::string& out, long long value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<int>(end - digits);
    if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
    out.append(digits, end);
}

std::string compose(const CalendarFields& f, long long micros, bool utc) {
    std::string out;
    out.reserve(27);
    appendNumber(out, f.year, 4);
    out += '-';
    appendNumber(out, f.month, 2);
    out += '-';
    appendNumber(out, f.day, 2);
    out += 'T';
    appendNumber(out, f.hour, 2);
    out += ':';
    appendNumber(out, f.minute, 2);
    out += ':';
    appendNumber(out, f.second, 2);
    out += '.';
    appendNumber(out, micros / 1000, 3);
    if (micros % 1000 != 0) appendNumber(out, micros % 1000, 3);
    if (utc) out += 'Z';
    return out;
}

// Reads the text left to right; every step either consumes what it expects or reports none.
class TextReader {
public:
    explicit TextReader(std::string_view text) : _text(text) {}

    bool atEnd() const { return _pos == _text.size(); }
    bool nextIsDigit() const { return !atEnd() && isDigit(_text[_pos]); }

    bool accept(char c) {
        if (atEnd() || _text[_pos] != c) return false;
        ++_pos;
        return true;
    }

    // Exactly `count` decimal digits.
    std::optional<int> digits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!nextIsDigit()) return std::nullopt;
            value = value * 10 + (_text[_pos++] - '0');
        }
        return value;
    }

    // One or more digits read as a fraction of a second, truncated to microseconds.
    std::optional<int> fractionInMicroseconds() {
        if (!nextIsDigit()) return std::nullopt;
        int micros = 0;
        int scale = 100000;
        while (nextIsDigit()) {
            micros += (_text[_pos++] - '0') * scale;
            scale /= 10;
        }
        return micros;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view _text;
    std::size_t _pos = 0;
};

// "Z", "+HH:MM", "+HHMM" or "+HH" (or '-'), as minutes east of UTC; none for no zone at all.
// Sets `ok` to false when a zone is begun but malformed.
std::optional<int> readZone(TextReader& in, bool& ok) {
    if (in.accept('Z') || in.accept('z')) return 0;
    int sign = 0;
    if (in.accept('+')) {
        sign = 1;
    } else if (in.accept('-')) {
        sign = -1;
    } else {
        return std::nullopt;
    }

    const auto hours = in.digits(2);
    std::optional<int> minutes = 0;
    if (in.accept(':') || in.nextIsDigit()) minutes = in.digits(2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        ok = false;
        return std::nullopt;
    }
    return sign * (*hours * 60 + *minutes);
}

}  // namespace

std::string formatDateTime(const DateTime& value) {
    const auto micros = std::chrono::floor<microseconds>(value.time);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(micros);
    const long long fraction = (micros - seconds).count();

    CalendarFields local;
    if (!value.utc &&
        localFields(static_cast<std::time_t>(seconds.time_since_epoch().count()), local)) {
        return compose(local, fraction, false);
    }
    return compose(utcFields(seconds), fraction, true);
}

std::optional<DateTime> parseDateTime(std::string_view text) {
    TextReader in(text);
    CalendarFields f;
    int micros = 0;
    std::optional<int> zoneMinutes;

    // The date's form is the time's: "YYYY-MM-DD" with "HH:MM:SS", or "YYYYMMDD" with "HHMMSS".
    const auto year = in.digits(4);
    const bool extended = in.accept('-');
    const auto month = in.digits(2);
    if (extended && !in.accept('-')) return std::nullopt;
    const auto day = in.digits(2);
    if (!year || !month || !day) return std::nullopt;
    f.year = *year;
    f.month = *month;
    f.day = *day;

    if (!in.atEnd()) {
        if (!in.accept('T') && !in.accept(' ')) return std::nullopt;
        const auto hour = in.digits(2);
        if (extended && !in.accept(':')) return std::nullopt;
        const auto minute = in.digits(2);
        if (!hour || !minute) return std::nullopt;
        f.hour = *hour;
        f.minute = *minute;
        // In the basic form the seconds follow the minutes directly.
        if (extended ? in.accept(':') : in.nextIsDigit()) {
            const auto second = in.digits(2);
            if (!second) return std::nullopt;
            f.second = *second;
            if (in.accept('.') || in.accept(',')) {
                const auto fraction = in.fractionInMicroseconds();
                if (!fraction) return std::nullopt;
                micros = *fraction;
            }
        }
        bool zoneOk = true;
        zoneMinutes = readZone(in, zoneOk);
        if (!zoneOk || !in.atEnd()) return std::nullopt;
    }

    const std::chrono::year_month_day date{std::chrono::year{f.year},
                                           std::chrono::month{static_cast<unsigned>(f.month)},
                                           std::chrono::day{static_cast<unsigned>(f.day)}};
    if (!date.ok() || f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;

    Micros instant;
    if (zoneMinutes) {
        instant = std::chrono::sys_days{date} + std::chrono::hours{f.hour} +
                  std::chrono::minutes{f.minute - *zoneMinutes} + std::chrono::seconds{f.second} +
                  microseconds{micros};
    } else {
        const auto seconds = fromLocalFields(f);
        if (!seconds) return std::nullopt;
        instant = std::chrono::sys_seconds{std::chrono::seconds{*seconds}} + microseconds{micros};
    }
    const auto time = toTimePoint(instant);
    if (!time) return std::nullopt;
    return DateTime{*time, zoneMinutes.has_value()};
}

std::optional<TimePoint> nextLocalTimeOfDay(TimePoint now, int hour, int minute) {
    CalendarFields fields;
    if (!localFields(std::chrono::system_clock::to_time_t(now), fields)) return std::nullopt;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = 0;
    // Today's, else tomorrow's; mktime carries the day over into the next month or year.
    for (int day = 0; day < 2; ++day, ++fields.day) {
        const auto instant = fromLocalFields(fields);
        if (!instant) return std::nullopt;
        const TimePoint candidate = std::chrono::system_clock::from_time_t(*instant);
        if (candidate > now) return candidate;
    }
    return std::nullopt;
}

}  // namespace lumivo
