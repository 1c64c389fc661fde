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
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    void post(std::function<void()> task) override { posted_.push_back(std::move(task)); }

    TimerId every(std::chrono::milliseconds period, std::function<void()> task) override {
        return add(period, period, std::move(task));
    }
    TimerId after(std::chrono::milliseconds delay, std::function<void()> task) override {
        return add(delay, std::chrono::milliseconds::zero(), std::move(task));
    }
    void cancel(TimerId id) override { timers_.erase(id); }

    // Moves the clock forward by d, running each due timer at its own instant.
    void advance(std::chrono::system_clock::duration d) {
        const TimePoint end = clock_.now() + d;
        while (auto id = nextDueBy(end)) {
            auto it = timers_.find(*id);
            clock_.set(it->second.due);
            auto task = it->second.task;  // the task may cancel its own timer
            if (it->second.period.count() > 0) {
                it->second.due += it->second.period;
            } else {
                timers_.erase(it);
            }
            (*task)();
        }
        clock_.set(end);
        runPosted();
    }

    void runPosted() {
        while (!posted_.empty()) {
            auto task = std::move(posted_.front());
            posted_.erase(posted_.begin());
            task();
        }
    }

    std::size_t activeTimers() const { return timers_.size(); }

    // The period of the only running periodic timer, or zero.
    std::chrono::milliseconds onlyPeriod() const {
        return timers_.size() == 1 ? timers_.begin()->second.period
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
        const TimerId id = ++lastId_;
        timers_[id] = Entry{clock_.now() + delay, period,
                            std::make_shared<std::function<void()>>(std::move(task))};
        return id;
    }

    std::optional<TimerId> nextDueBy(TimePoint end) const {
        std::optional<TimerId> best;
        for (const auto& [id, entry] : timers_) {
            if (entry.due <= end && (!best || entry.due < timers_.at(*best).due)) best = id;
        }
        return best;
    }

    ManualClock& clock_;
    std::map<TimerId, Entry> timers_;
    std::vector<std::function<void()>> posted_;
    TimerId lastId_ = 0;
};

}  // namespace lumivo::testing
