#pragma once

#include <chrono>

#include "core/ports/clock.h"

namespace lumivo {

// How instants fall on the user's wall clock and calendar days. A port, so that tests can pin a
// zone and its daylight-saving changes instead of depending on the machine's.
class LocalCalendar {
public:
    virtual ~LocalCalendar() = default;
    // The local wall-clock time at instant t.
    virtual std::chrono::local_seconds toLocal(TimePoint t) const = 0;
    // The instant a local wall-clock time names. A time that a change to daylight saving time
    // skips gives an instant next to the gap; a time that occurs twice gives one of the two.
    virtual TimePoint toInstant(std::chrono::local_seconds t) const = 0;
};

// The platform's own zone rules (localtime / mktime). An instant they cannot express is taken
// as UTC rather than lost.
class SystemCalendar final : public LocalCalendar {
public:
    std::chrono::local_seconds toLocal(TimePoint t) const override;
    TimePoint toInstant(std::chrono::local_seconds t) const override;
};

}  // namespace lumivo
