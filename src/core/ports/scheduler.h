#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace lumivo {

using TimerId = std::uint64_t;

// Work queued on the one UI loop: posted tasks, periodic and one-shot timers.
// Every task runs on the UI thread; cancel() from inside a task (its own included) is safe.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void post(std::function<void()> task) = 0;
    virtual TimerId every(std::chrono::milliseconds period, std::function<void()> task) = 0;
    virtual TimerId after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Unknown, fired or already cancelled ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// Owns one timer of a scheduler and cancels it when it goes away.
class ScheduledTimer {
public:
    ScheduledTimer() = default;
    ScheduledTimer(Scheduler& scheduler, TimerId id) : _scheduler(&scheduler), _id(id) {}
    ScheduledTimer(ScheduledTimer&& other) noexcept
        : _scheduler(std::exchange(other._scheduler, nullptr)), _id(other._id) {}
    ScheduledTimer& operator=(ScheduledTimer&& other) noexcept {
        if (this != &other) {
            reset();
            _scheduler = std::exchange(other._scheduler, nullptr);
            _id = other._id;
        }
        return *this;
    }
    ScheduledTimer(const ScheduledTimer&) = delete;
    ScheduledTimer& operator=(const ScheduledTimer&) = delete;
    ~ScheduledTimer() { reset(); }

    explicit operator bool() const { return _scheduler != nullptr; }

    void reset() {
        if (_scheduler) std::exchange(_scheduler, nullptr)->cancel(_id);
    }

private:
    Scheduler* _scheduler = nullptr;
    TimerId _id = 0;
};

}  // namespace lumivo
