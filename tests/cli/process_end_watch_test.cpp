// The wait behind "--while-pid", in this process: the end of the process reaches the UI thread
// once, and a watch that has gone reports nothing, however late the process ends.
#include "app/process_end_watch.h"

#include <gtest/gtest.h>

#include "lumivo_command.h"
#include "win32/dispatcher.h"
#include "win32/message_pump.h"

namespace lumivo::testing {
namespace {

using win32::testing::pumpUntil;

TEST(ProcessEndWatch, TheEndOfTheProcessArrivesOnceOnTheUiThread) {
    win32::Dispatcher dispatcher;
    IdleProcess job;
    auto process = ProcessEndWatch::open(job.id());
    ASSERT_TRUE(std::holds_alternative<win32::UniqueHandle>(process));
    int ended = 0;
    DWORD thread = 0;
    ProcessEndWatch watch(std::move(std::get<win32::UniqueHandle>(process)), dispatcher, [&] {
        ++ended;
        thread = GetCurrentThreadId();
    });
    job.end();
    EXPECT_TRUE(pumpUntil([&] { return ended > 0; }));
    // Anything posted after the end arrives after a second notice would have.
    bool marker = false;
    dispatcher.post([&] { marker = true; });
    EXPECT_TRUE(pumpUntil([&] { return marker; }));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(thread, GetCurrentThreadId());
}

TEST(ProcessEndWatch, AWatchThatHasGoneReportsNothing) {
    win32::Dispatcher dispatcher;
    IdleProcess job;
    auto process = ProcessEndWatch::open(job.id());
    ASSERT_TRUE(std::holds_alternative<win32::UniqueHandle>(process));
    int ended = 0;
    {
        ProcessEndWatch watch(std::move(std::get<win32::UniqueHandle>(process)), dispatcher,
                              [&] { ++ended; });
    }
    job.end();
    bool marker = false;
    dispatcher.post([&] { marker = true; });
    EXPECT_TRUE(pumpUntil([&] { return marker; }));
    EXPECT_EQ(ended, 0);
}

TEST(ProcessEndWatch, ANoticeOnItsWayWhenTheWatchGoesIsDropped) {
    win32::Dispatcher dispatcher;
    IdleProcess job;
    auto process = ProcessEndWatch::open(job.id());
    ASSERT_TRUE(std::holds_alternative<win32::UniqueHandle>(process));
    int ended = 0;
    auto watch = std::make_unique<ProcessEndWatch>(
        std::move(std::get<win32::UniqueHandle>(process)), dispatcher, [&] { ++ended; });
    job.end();
    // The pool thread has posted its notice (the dispatcher's one message); the watch goes
    // before the UI thread runs it.
    MSG queued;
    EXPECT_TRUE(waitUntil(
        [&] {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
            return PeekMessageW(&queued, nullptr, WM_APP + 1, WM_APP + 1, PM_NOREMOVE) != FALSE;
        },
        kCommandLimit));
    watch.reset();
    bool marker = false;
    dispatcher.post([&] { marker = true; });
    EXPECT_TRUE(pumpUntil([&] { return marker; }));
    EXPECT_EQ(ended, 0);
}

TEST(ProcessEndWatch, SaysWhyAProcessCannotBeWatched) {
    const auto text = [](std::uint32_t id) {
        auto opened = ProcessEndWatch::open(id);
        return std::holds_alternative<std::string>(opened) ? std::get<std::string>(opened)
                                                           : std::string("opened");
    };
    EXPECT_EQ(text(4000000001u), "Process 4000000001 is not running.");
    EXPECT_EQ(text(GetCurrentProcessId()),
              "Process " + std::to_string(GetCurrentProcessId()) + " is Lumivo itself.");
    IdleProcess job;
    EXPECT_EQ(text(job.id()), "opened");
    job.end();
    EXPECT_EQ(text(job.id()), "Process " + std::to_string(job.id()) + " has ended.");
}

}  // namespace
}  // namespace lumivo::testing
