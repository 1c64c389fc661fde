// "--while-pid": a session that lasts exactly as long as a real process.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace lumivo::testing {
namespace {

TEST_F(CliTest, WhilePidEndsTheSessionWhenTheProcessEnds) {
    startRunningCopy({"--tray"});
    IdleProcess job;
    const std::string pid = std::to_string(job.id());

    const CommandResult on = run({"--while-pid", pid});
    EXPECT_EQ(on.exitCode, 0u) << on.err;
    EXPECT_EQ(firstLine(on.out).substr(0, 18), "ON - Awake 00:00:0") << on.out;
    EXPECT_EQ(run({"--status"}).exitCode, 0u);
    EXPECT_TRUE(historyBytes().empty()) << "nothing has ended yet";

    job.end();
    CommandResult status;
    EXPECT_TRUE(waitUntil(
        [&] {
            status = run({"--status"});
            return status.out != on.out && status.exitCode != 0;
        },
        kCommandLimit))
        << status.out;
    EXPECT_EQ(status.out, "OFF - process ended\n");
    EXPECT_EQ(status.exitCode, 1u);
    EXPECT_NE(historyBytes(), "") << "the session is in the history";

    // Its id is still held by this test, so it names the ended process, not another one.
    const CommandResult again = run({"--while-pid", pid});
    EXPECT_EQ(again.exitCode, 2u);
    EXPECT_EQ(again.err, "Process " + pid + " has ended.\n");
    EXPECT_EQ(run({"--status"}).out, "OFF - process ended\n")
        << "a refused command changes nothing";
}

TEST_F(CliTest, WhilePidStartsTheFirstCopyToo) {
    IdleProcess job;
    const CommandResult started = startRunningCopy({"--while-pid", std::to_string(job.id())});
    EXPECT_EQ(firstLine(started.out), "ON - Awake 00:00:00");
    job.end();
    EXPECT_TRUE(
        waitUntil([&] { return run({"--status"}).out == "OFF - process ended\n"; }, kCommandLimit));
}

}  // namespace
}  // namespace lumivo::testing
