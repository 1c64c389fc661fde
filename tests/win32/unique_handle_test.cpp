/*
 * Checks on real Windows objects that the owners close what they hold exactly when they should.
 * Ownership is followed through moves, release, reset and the end of a scope, and after each step
 * the system is asked whether the object still exists. The last test watches the same steps
 * through the running count of owned GDI objects.
 */
#include "win32/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace lumivo::win32 {
namespace {

// GetObjectType returns 0 for a deleted handle, so the comparison doubles as a test of existence.
bool brushExists(HBRUSH brush) { return ::GetObjectType(brush) == OBJ_BRUSH; }

TEST(Unique, ClosesWhatItOwnsOnceAndMovedFromOwnersNothing) {
    const HBRUSH first = ::CreateSolidBrush(RGB(1, 2, 3));
    const HBRUSH second = ::CreateSolidBrush(RGB(4, 5, 6));
    {
        UniqueBrush owner(first);
        UniqueBrush next(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(next.get(), first);

        UniqueBrush other(second);
        other = std::move(next);  // closes what `other` held before
        EXPECT_FALSE(brushExists(second));
        EXPECT_TRUE(brushExists(first));
    }
    // By now the first brush has passed from owner through next to other; only other still held it
    // at the end of the block.
    EXPECT_FALSE(brushExists(first));
}

TEST(Unique, ReleaseHandsTheHandleOverUnclosed) {
    UniqueHandle owner(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(owner);
    const HANDLE event = owner.release();
    EXPECT_FALSE(owner);
    // GetHandleInformation fails on a closed handle.
    DWORD flags = 0;
    EXPECT_TRUE(::GetHandleInformation(event, &flags)) << "release() must not close";
    ::CloseHandle(event);
}

TEST(Unique, WindowOwnerDestroysTheWindow) {
    UniqueWindow window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          nullptr, nullptr));
    const HWND handle = window.get();
    ASSERT_TRUE(::IsWindow(handle));
    window.reset();
    EXPECT_FALSE(::IsWindow(handle));
}

TEST(LiveGdiObjects, CountsExactlyWhatOwnersHold) {
    // Compared relative to this start, since other owners may already hold objects.
    const long before = LiveGdiObjects::count();
    {
        UniqueBrush brush(::CreateSolidBrush(RGB(0, 0, 0)));
        UniqueFont font(::CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      0, 0, 0, 0, L"Arial"));
        UniqueBitmap empty;
        EXPECT_EQ(LiveGdiObjects::count(), before + 2);

        UniqueBrush moved(std::move(brush));
        EXPECT_EQ(LiveGdiObjects::count(), before + 2) << "a move changes the owner, not the count";

        moved.reset(::CreateSolidBrush(RGB(9, 9, 9)));
        EXPECT_EQ(LiveGdiObjects::count(), before + 2) << "reset swaps one object for another";

        // After release the caller must delete the font; the count covers only what owners hold.
        const HFONT handedOver = font.release();
        EXPECT_EQ(LiveGdiObjects::count(), before + 1);
        ::DeleteObject(handedOver);

        empty.reset();
        EXPECT_EQ(LiveGdiObjects::count(), before + 1) << "an empty owner counts nothing";
    }
    EXPECT_EQ(LiveGdiObjects::count(), before);
}

}  // namespace
}  // namespace lumivo::win32
