/*
 * Runs timers and posted tasks on the calling thread, and only when a test asks for it. Timers
 * wait in a map by id; advance() repeatedly picks the earliest due one, sets the shared clock to
 * its due time and runs it, then sets the clock to the end and drains the posted queue. Nothing
 * here locks, so calls have to come from one thread.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/ports/scheduler.h"
#include "manual_clock.h"

namespace lumivo::testing {

// A scheduler whose time is the ManualClock: advance() fires every due timer in time order.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : _clock(clock) {}

    void post(std::function<void()> task) override { _posted.push_back(std::move(task)); }

    TimerId every(std::chrono::milliseconds period, std::function<void()> task) override {
        return add(period, period, std::move(task));
    }
    TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override {
        return add(delay, std::chrono::milliseconds::zero(), std::move(task));
    }
    void cancel(TimerId id) override { _timers.erase(id); }

    // Moves the clock forward by d, running each due timer at its own instant.
    void advance(std::chrono::system_clock::duration d) {
        const TimePoint end = _clock.now() + d;
        // The search starts afresh after every task, so timers a task adds or cancels count at
        // once. A new 10 ms periodic timer advanced by 35 ms runs at 10, 20 and 30 ms.
        while (auto id = nextDueBy(end)) {
            auto it = _timers.find(*id);
            _clock.set(it->second.due);
            auto task = it->second.task;  // the task may cancel its own timer
            // The entry is moved on or erased before the task runs, since the task may invalidate
            // the iterator.
            if (it->second.period.count() > 0) {
                it->second.due += it->second.period;
            } else {
                _timers.erase(it);
            }
            (*task)();
        }
        _clock.set(end);
        runPosted();
    }

    void runPosted() {
        while (!_posted.empty()) {
            // Taken out of the queue before it runs, because the task may post again and
            // reallocate the vector. What it posts runs in this same drain.
            auto task = std::move(_posted.front());
            _posted.erase(_posted.begin());
            task();
        }
    }

    std::size_t activeTimers() const { return _timers.size(); }

    // The period of the only running periodic timer, or zero.
    std::chrono::milliseconds onlyPeriod() const {
        return _timers.size() == 1 ? _timers.begin()->second.period
                                   : std::chrono::milliseconds::zero();
    }

private:
    struct Entry {
        TimePoint due;
        std::chrono::milliseconds period;
        std::shared_ptr<std::function<void()>> task;
    };

    TimerId add(std::chrono::milliseconds delay, std::chrono::milliseconds period,
                std::function<void()> task) {
        const TimerId id = ++_lastId;
        _timers[id] = Entry{_clock.now() + delay, period,
                            std::make_shared<std::function<void()>>(std::move(task))};
        return id;
    }

    std::optional<TimerId> nextDueBy(TimePoint end) const {
        std::optional<TimerId> best;
        for (const auto& [id, entry] : _timers) {
            // The strict comparison keeps the lowest id on a tie, so timers due together run in
            // the order they were added.
            if (entry.due <= end && (!best || entry.due < _timers.at(*best).due)) best = id;
        }
        return best;
    }

    ManualClock& _clock;
    std::map<TimerId, Entry> _timers;
    std::vector<std::function<void()>> _posted;
    TimerId _lastId = 0;
};

}  // namespace lumivo::testing
