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
    ScheduledTimer(Scheduler& scheduler, TimerId id) : scheduler_(&scheduler), id_(id) {}
    ScheduledTimer(ScheduledTimer&& other) noexcept
        : scheduler_(std::exchange(other.scheduler_, nullptr)), id_(other.id_) {}
    ScheduledTimer& operator=(ScheduledTimer&& other) noexcept {
        if (this != &other) {
            reset();
            scheduler_ = std::exchange(other.scheduler_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    ScheduledTimer(const ScheduledTimer&) = delete;
    ScheduledTimer& operator=(const ScheduledTimer&) = delete;
    ~ScheduledTimer() { reset(); }

    explicit operator bool() const { return scheduler_ != nullptr; }

    void reset() {
        if (scheduler_) std::exchange(scheduler_, nullptr)->cancel(id_);
    }

private:
    Scheduler* scheduler_ = nullptr;
    TimerId id_ = 0;
};

}  // namespace lumivo
