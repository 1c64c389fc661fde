#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/brand.h"
#include "ui/gdiplus_object.h"
#include "ui/gdiplus_session.h"

namespace lumivo {
namespace {

// The books that every drawing suite checks after each test must see what they are for. The
// faulty objects here are bare entries, not GDI+ objects: real GDI+ may crash on those.
class GdiplusBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(GdiplusSession::running()) << "needs GDI+ shut down around the test";
    }
};

TEST_F(GdiplusBooks, AnObjectAliveWhenTheLastSessionEndsIsAFault) {
    std::optional<GdiplusSession::ObjectEntry> object;
    {
        const GdiplusSession outer;
        {
            const GdiplusSession inner;
            object.emplace();
        }
        EXPECT_EQ(GdiplusSession::takeLifetimeFaults().count, 0) << "GDI+ is still up";
    }
    object.reset();
    const GdiplusSession::LifetimeFaults faults = GdiplusSession::takeLifetimeFaults();
    EXPECT_EQ(faults.count, 1);
    EXPECT_NE(faults.last.find("still alive"), std::string::npos) << faults.last;
}

TEST_F(GdiplusBooks, AnObjectMadeBeforeGdiplusStartsIsAFault) {
    { const GdiplusSession::ObjectEntry object; }
    const GdiplusSession::LifetimeFaults faults = GdiplusSession::takeLifetimeFaults();
    EXPECT_EQ(faults.count, 1);
    EXPECT_NE(faults.last.find("not started"), std::string::npos) << faults.last;
}

TEST_F(GdiplusBooks, ObjectsGoneBeforeTheLastSessionEndsAreCountedAndFine) {
    {
        const GdiplusSession session;
        GdiplusObject<Gdiplus::SolidBrush> brush{Gdiplus::Color(Brand::accent)};
        GdiplusObject<Gdiplus::GraphicsPath> path;
        EXPECT_EQ(GdiplusSession::liveObjects(), 2);
    }
    EXPECT_EQ(GdiplusSession::liveObjects(), 0);
    EXPECT_EQ(GdiplusSession::takeLifetimeFaults().count, 0);
}

}  // namespace
}  // namespace lumivo
