// Linked into every suite that draws: a test fails when, while it ran, a GDI+ object was made
// before GDI+ started or was still alive when the last GdiplusSession shut GDI+ down. Real GDI+
// may crash on such an object; Wine's does not, so the books have to tell.
#include <gtest/gtest.h>

#include "ui/gdiplus_session.h"

namespace lumivo::testing {

namespace {

class GdiplusLifetimeCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        const GdiplusSession::LifetimeFaults before = GdiplusSession::takeLifetimeFaults();
        EXPECT_EQ(before.count, 0) << "GDI+ lifetime fault before this test: " << before.last;
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const GdiplusSession::LifetimeFaults faults = GdiplusSession::takeLifetimeFaults();
        EXPECT_EQ(faults.count, 0) << "GDI+ lifetime fault: " << faults.last;
    }
};

// Appended before main runs, so after the result printer: listeners hear of a test's end in
// reverse order, and the failure is counted and printed as this test's.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GdiplusLifetimeCheck);
    return true;
}();

}  // namespace

}  // namespace lumivo::testing
