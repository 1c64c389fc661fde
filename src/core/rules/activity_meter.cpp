#include "core/rules/activity_meter.h"

#include <utility>

namespace lumivo {

namespace {

// Bytes moved by the interfaces present in both readings. An interface that came or went, or
// whose counter went back (reset when it reconnected), adds nothing for this interval rather
// than a bogus burst.
std::uint64_t octetsBetween(const std::vector<InterfaceOctets>& before,
                            const std::vector<InterfaceOctets>& after) {
    std::uint64_t moved = 0;
    for (const InterfaceOctets& now : after) {
        for (const InterfaceOctets& then : before) {
            if (then.id != now.id) continue;
            if (now.octets >= then.octets) moved += now.octets - then.octets;
            break;
        }
    }
    return moved;
}

double busyPercent(const std::optional<CpuTimes>& before, const std::optional<CpuTimes>& after) {
    if (!before || !after || after->total <= before->total || after->idle < before->idle) return 0;
    const auto total = static_cast<double>(after->total - before->total);
    const auto idle = static_cast<double>(after->idle - before->idle);
    return idle >= total ? 0 : 100.0 * (total - idle) / total;
}

}  // namespace

std::optional<ActivityRates> ActivityMeter::add(ActivityCounters counters) {
    std::optional<ActivityCounters> previous = std::exchange(_previous, std::move(counters));
    if (!previous || _previous->uptime <= previous->uptime) return std::nullopt;
    const double seconds =
        std::chrono::duration<double>(_previous->uptime - previous->uptime).count();
    const auto moved =
        static_cast<double>(octetsBetween(previous->interfaces, _previous->interfaces));
    return ActivityRates{moved / 1024.0 / seconds, busyPercent(previous->cpu, _previous->cpu)};
}

}  // namespace lumivo
