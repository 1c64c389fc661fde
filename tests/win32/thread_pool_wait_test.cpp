// The thread-pool wait behind a watched process's end and a child's output: once it is stopped
// or gone, its object may be signalled and nothing calls back.
#include "win32/thread_pool_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

#include "win32/unique_handle.h"

namespace lumivo::win32 {
namespace {

// Only bounds a hang: the pool answers a signalled object at once.
constexpr DWORD kPoolLimitMs = 30'000;

UniqueHandle manualResetEvent() {
    return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

TEST(ThreadPoolWait, StoppedOrGoneItNeverCallsBack) {
    const struct {
        const char* how;
        std::function<void(std::optional<ThreadPoolWait>&)> end;
    } cases[] = {
        {"stopped", [](std::optional<ThreadPoolWait>& wait) { wait->stop(); }},
        {"gone", [](std::optional<ThreadPoolWait>& wait) { wait.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const UniqueHandle object = manualResetEvent();
        std::atomic<int> calls{0};
        std::optional<ThreadPoolWait> wait;
        wait.emplace(
            object.get(), [&calls] { ++calls; }, true);
        c.end(wait);
        SetEvent(object.get());
        // A second wait, registered only now, finds the object already signalled: had the
        // first still been registered, the pool would have had its call due before this one.
        const UniqueHandle witnessed = manualResetEvent();
        const ThreadPoolWait witness(
            object.get(), [&] { SetEvent(witnessed.get()); }, true);
        ASSERT_EQ(WaitForSingleObject(witnessed.get(), kPoolLimitMs), WAIT_OBJECT_0);
        EXPECT_EQ(calls, 0);
    }
}

}  // namespace
}  // namespace lumivo::win32
