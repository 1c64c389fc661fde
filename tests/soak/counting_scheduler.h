#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "core/ports/scheduler.h"

namespace lumivo::testing {

// Hands every task to another scheduler and counts how often the periodic timers of each period
// have fired, so that a long run can tell how many page and engine ticks really ran.
class CountingScheduler final : public Scheduler {
public:
    explicit CountingScheduler(Scheduler& inner) : _inner(inner) {}

    void post(std::function<void()> task) override { _inner.post(std::move(task)); }

    TimerId every(std::chrono::milliseconds period, std::function<void()> task) override {
        return _inner.every(period, [this, period, task = std::move(task)] {
            ++_fired[period];
            task();
        });
    }

    TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override {
        return _inner.after(delay, std::move(task));
    }

    void cancel(TimerId id) override { _inner.cancel(id); }

    std::uint64_t firedEvery(std::chrono::milliseconds period) const {
        const auto found = _fired.find(period);
        return found == _fired.end() ? 0 : found->second;
    }

private:
    Scheduler& _inner;
    std::map<std::chrono::milliseconds, std::uint64_t> _fired;
};

}  // namespace lumivo::testing
