/*
 * Checks that the dispatcher runs posted tasks, timers and watched handles on the thread that
 * pumps its messages. The tests schedule work, pump for a while and compare counters; nothing runs
 * until something pumps. Because the tasks run on the test's own thread, they change its variables
 * without locks. The last test leaves the pumping to a message box, to show that work goes on
 * inside a modal loop that the program does not control.
 */
#include "win32/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;

class DispatcherTest : public ::testing::Test {
protected:
    Dispatcher dispatcher;
    int runs = 0;
};

TEST_F(DispatcherTest, PostedTasksRunLaterInPostingOrder) {
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) dispatcher.post([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty()) << "post() only queues";

    ASSERT_TRUE(pumpUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector{0, 1, 2, 3, 4}));
}

TEST_F(DispatcherTest, TasksPostedFromAnotherThreadRunOnTheUiThreadInOrder) {
    constexpr int kTasks = 200;
    const DWORD uiThread = ::GetCurrentThreadId();
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::thread worker([&] {
        for (int i = 0; i < kTasks; ++i) {
            // The index is captured by value, because the loop has moved on long before the task
            // runs. The vectors are captured by reference and need no lock, since only the pumping
            // thread touches them.
            dispatcher.post([&, i] {
                order.push_back(i);
                threads.push_back(::GetCurrentThreadId());
            });
        }
    });
    // Joining before the first pump means that all 200 tasks are queued by then, so the order seen
    // is purely the queue's.
    worker.join();

    ASSERT_TRUE(pumpUntil([&] { return order.size() == kTasks; }));
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_EQ(threads[i], uiThread);
    }
}

TEST_F(DispatcherTest, AfterFiresOnce) {
    dispatcher.after(20ms, [this] { ++runs; });
    ASSERT_TRUE(pumpUntil([&] { return runs == 1; }));
    // Ten times the delay, long enough for a timer that wrongly repeats to show.
    pumpFor(200ms);
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, EveryFiresUntilCancelled) {
    const TimerId id = dispatcher.every(15ms, [this] { ++runs; });
    ASSERT_TRUE(pumpUntil([&] { return runs == 3; }));

    dispatcher.cancel(id);
    // Read after cancel(), so that the comparison covers only what happens from then on; 150 ms
    // would be ten more periods.
    const int runsWhenCancelled = runs;
    pumpFor(150ms);
    EXPECT_EQ(runs, runsWhenCancelled);
}

TEST_F(DispatcherTest, CancelledTimersNeverFire) {
    const TimerId once = dispatcher.after(10ms, [this] { ++runs; });
    const TimerId repeating = dispatcher.every(10ms, [this] { ++runs; });
    dispatcher.cancel(once);
    dispatcher.cancel(repeating);
    dispatcher.cancel(repeating);  // twice, and ids never handed out, are ignored
    dispatcher.cancel(repeating + 100);
    pumpFor(150ms);
    EXPECT_EQ(runs, 0);
}

// Tells whether the task's own closure was destroyed while the task still ran.
struct ClosureProbe {
    // Static because it is read after the probe itself is gone.
    static inline bool destroyed = false;
    ~ClosureProbe() { destroyed = true; }
};

TEST_F(DispatcherTest, ATaskMayCancelItsOwnTimer) {
    TimerId id = 0;
    // Starts as true, the failing value, so that the test passes only if the task really gets past
    // cancel() and stores what it saw.
    bool closureGoneDuringRun = true;
    auto probe = std::make_shared<ClosureProbe>();
    // id is captured by reference because every() returns it only after this closure has been
    // built. The task runs later, from the pump, when the value is in place.
    id = dispatcher.every(10ms, [this, &id, &closureGoneDuringRun, probe] {
        ++runs;
        dispatcher.cancel(id);
        closureGoneDuringRun = ClosureProbe::destroyed;
    });
    // The flag outlives a test run, so a repeated run in the same process would otherwise start
    // with the value left by the last one.
    ClosureProbe::destroyed = false;
    probe.reset();  // the timer's closure now holds the only reference

    ASSERT_TRUE(pumpUntil([&] { return runs == 1; }));
    EXPECT_FALSE(closureGoneDuringRun) << "the closure must outlive its own run";
    EXPECT_TRUE(ClosureProbe::destroyed) << "a cancelled timer lets go of its task";
    pumpFor(100ms);
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, DestructionFreesQueuedTasksAndTimers) {
    auto token = std::make_shared<int>(0);
    {
        Dispatcher doomed;
        for (int i = 0; i < 3; ++i) doomed.post([token] { ++*token; });
        doomed.every(10ms, [token] { ++*token; });
        doomed.after(10ms, [token] { ++*token; });
        // One reference is the test's own, three belong to the posted tasks and two to the timers.
        // Exactly six also shows that the dispatcher keeps one copy of each closure.
        EXPECT_EQ(token.use_count(), 6);
    }
    // Back to one without any pumping, so the destructor itself frees the closures.
    EXPECT_EQ(token.use_count(), 1);
    pumpFor(100ms);
    EXPECT_EQ(*token, 0) << "nothing of a destroyed dispatcher runs";
}

TEST_F(DispatcherTest, AMessageAnotherProgramPostsRunsAndFreesNothing) {
    // Any process can post to a message-only window it finds by its class name.
    const HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, L"LumivoDispatcher", nullptr);
    ASSERT_NE(window, nullptr);
    // The two parameters are arbitrary numbers. A dispatcher that took either for a pointer to a
    // task would run or free memory that is not its own.
    ASSERT_TRUE(::PostMessageW(window, WM_APP + 1, 0x1234, 0x5678));
    // Posted after the stray message, so its single run shows that the queue still works and that
    // no task was run twice.
    dispatcher.post([this] { ++runs; });

    ASSERT_TRUE(pumpUntil([&] { return runs == 1; }));
    pumpFor(50ms);
    EXPECT_EQ(runs, 1) << "the stray message ran no task of its own and none twice";
}

TEST_F(DispatcherTest, ThrowingTasksReachTheErrorHookAndTheLoopGoesOn) {
    std::vector<std::string> errors;
    // Rethrowing is the only way to look inside an exception_ptr. The second handler is needed for
    // the thrown 42, which is no std::exception.
    dispatcher.onTaskError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            errors.push_back(e.what());
        } catch (...) {
            errors.push_back("other");
        }
    };
    dispatcher.post([] { throw std::runtime_error("posted"); });
    dispatcher.after(10ms, [] { throw std::logic_error("timer"); });
    dispatcher.post([] { throw 42; });
    dispatcher.post([this] { ++runs; });

    ASSERT_TRUE(pumpUntil([&] { return errors.size() == 3 && runs == 1; }));
    // "timer" comes last although it was scheduled second, because it is not due for 10 ms while
    // the posted tasks are ready at once.
    EXPECT_EQ(errors, (std::vector<std::string>{"posted", "other", "timer"}));
}

TEST_F(DispatcherTest, WithoutAnErrorHookAThrowingTaskIsOnlyReported) {
    dispatcher.onTaskError = nullptr;
    dispatcher.post([] { throw std::runtime_error("to the debugger output"); });
    dispatcher.post([this] { ++runs; });
    EXPECT_TRUE(pumpUntil([&] { return runs == 1; }));
}

TEST_F(DispatcherTest, AWatchedObjectRunsItsTaskOnEverySignalUntilUnwatched) {
    // The second argument makes this an auto-reset event: a successful wait consumes the signal,
    // so one SetEvent gives one run. A manual-reset event would stay signalled and run the task
    // again and again.
    const UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    const Dispatcher::WatchId id = dispatcher.watch(event.get(), [this] { ++runs; });
    ::SetEvent(event.get());
    dispatcher.waitForWork();  // the program's own loop: its wait wakes for the object
    EXPECT_EQ(runs, 1);
    ::SetEvent(event.get());
    ASSERT_TRUE(pumpUntil([&] { return runs == 2; })) << "another loop: the timer looks";
    // The dispatcher belongs to the fixture and outlives the event, so the watch has to end before
    // the handle is closed at the end of this test.
    dispatcher.unwatch(id);
    ::SetEvent(event.get());
    pumpFor(100ms);
    EXPECT_EQ(runs, 2);
}

TEST_F(DispatcherTest, DelayBeyondWhatWindowsCanTimeIsRefused) {
    auto token = std::make_shared<int>(0);
    // USER_TIMER_MAXIMUM is 2,147,483,647 ms, nearly 25 days; this is the first value beyond it.
    const auto tooLong = std::chrono::milliseconds(USER_TIMER_MAXIMUM) + 1ms;
    EXPECT_THROW(dispatcher.after(tooLong, [token] {}), std::out_of_range);
    EXPECT_THROW(dispatcher.every(tooLong, [token] {}), std::out_of_range);
    // A refused call must not keep its task either, so the count is back to the test's own
    // reference.
    EXPECT_EQ(token.use_count(), 1);
}

// ---- modal loops -----------------------------------------------------------------------------

constexpr wchar_t kBoxTitle[] = L"Lumivo dispatcher test";

// #32770 is the window class of Windows dialogs, message boxes included, so the title is what
// picks out this one. Gives null while the box is not there.
HWND findMessageBox() { return ::FindWindowW(L"#32770", kBoxTitle); }

// Sends what a click on OK would. Posting returns at once, so it works from the watchdog thread
// and from a task running inside the box's own loop.
void pressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }

// Shows a message box and returns once it is closed. Should nothing close it within ten seconds,
// a watchdog thread does, so that a failing test ends instead of hanging.
void showMessageBoxGuarded() {
    // Atomic because both threads use it. The watchdog polls it every 10 ms, so the join below is
    // short once the box is closed.
    std::atomic<bool> closed = false;
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!closed && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        if (!closed) pressOk(findMessageBox());
    });
    ::MessageBoxW(nullptr, L"Closed by a scheduled task", kBoxTitle, MB_OK);
    // Must come before the join, or the watchdog would sit out its full ten seconds.
    closed = true;
    watchdog.join();
}

TEST_F(DispatcherTest, TasksAndTimersRunInsideAModalLoop) {
    using Schedule = void (*)(Dispatcher&, std::function<void()>);
    const struct {
        const char* name;
        Schedule schedule;
    } cases[] = {
        {"posted task", [](Dispatcher& d, std::function<void()> task) { d.post(task); }},
        {"one-shot timer", [](Dispatcher& d, std::function<void()> task) { d.after(10ms, task); }},
        {"watched object",
         [](Dispatcher& d, std::function<void()> task) {
             // Manual-reset and signalled from the start, so a new watch is due at once. Static,
             // so that the retries share one handle, which stays open while any watch may still
             // use it.
             static const HANDLE alwaysSignalled = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
             // watch() returns the id only after the closure exists, so the closure holds a shared
             // slot that is filled in afterwards.
             const auto id = std::make_shared<Dispatcher::WatchId>();
             *id = d.watch(alwaysSignalled, [&d, id, task] {
                 // Unwatching comes first: the handle stays signalled, so the watch would
                 // otherwise fire again, and task() may itself add a new watch.
                 d.unwatch(*id);
                 task();
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dispatcher ui;  // its own, so that no retry outlives the case
        bool closedTheBox = false;
        // Nothing but MessageBoxW pumps this thread's messages, so whenever the task runs, the
        // box's modal loop ran it; it tries again until the box is there to be closed.
        std::function<void()> closeBox = [&] {
            if (HWND box = findMessageBox()) {
                // Set only by the scheduled task. If the watchdog has to close the box, the flag
                // stays false and the case fails.
                closedTheBox = true;
                pressOk(box);
            } else {
                c.schedule(ui, closeBox);
            }
        };
        // Scheduled before the box is shown, because MessageBoxW does not return until the box is
        // closed. The copies passed to the dispatcher refer back to this closeBox, which therefore
        // has to live until the box is gone.
        c.schedule(ui, closeBox);
        showMessageBoxGuarded();
        EXPECT_TRUE(closedTheBox);
    }
}

}  // namespace
}  // namespace lumivo::win32
