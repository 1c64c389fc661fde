#include "core/notice_placement.h"

#include <gtest/gtest.h>

namespace lumivo::testing {
namespace {

TEST(NoticePlacement, SitsInTheCornerNextToTheNotificationArea) {
    // A 1920 x 1080 screen with a 40-pixel taskbar on each edge in turn.
    const struct {
        TaskbarEdge edge;
        ScreenRect workArea;
        ScreenRect placed;
    } cases[] = {
        {TaskbarEdge::bottom, {0, 0, 1920, 1040}, {1588, 956, 1908, 1028}},
        {TaskbarEdge::top, {0, 40, 1920, 1080}, {1588, 52, 1908, 124}},
        {TaskbarEdge::right, {0, 0, 1880, 1080}, {1548, 996, 1868, 1068}},
        {TaskbarEdge::left, {40, 0, 1920, 1080}, {52, 996, 372, 1068}},
        // A second monitor left of the first: negative coordinates.
        {TaskbarEdge::bottom, {-1280, 0, 0, 984}, {-332, 900, -12, 972}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        EXPECT_EQ(noticePlacement(c.workArea, c.edge, {320, 72}, 12), c.placed);
    }
}

TEST(NoticePlacement, ATinyWorkAreaKeepsTheNoticeInsideIt) {
    const ScreenRect workArea{100, 100, 400, 150};
    const ScreenRect placed = noticePlacement(workArea, TaskbarEdge::bottom, {320, 72}, 12);
    EXPECT_EQ(placed, workArea);
}

}  // namespace
}  // namespace lumivo::testing
