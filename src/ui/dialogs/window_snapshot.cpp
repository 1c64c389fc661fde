#include "ui/dialogs/window_snapshot.h"

#include "ui/alpha_pixels.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/painter.h"

namespace lumivo {

namespace {

// Reads the window's own style bit: IsWindowVisible also asks for visible ancestors and would drop
// every child of a hidden owner.
bool hasVisibleStyle(HWND window) {
    return (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Prints window's client area and then its children, lowest first, with window's client
// origin at origin (device pixels of dc); everything is clipped to the window.
void printTree(HDC dc, HWND window, POINT origin, HWND stopAt) {
    RECT client{};
    ::GetClientRect(window, &client);
    // Saved at each level, so that this window's origin and clip are undone before its next
    // sibling is printed.
    const int saved = ::SaveDC(dc);
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    ::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
    const HWND top = ::GetWindow(window, GW_CHILD);
    for (HWND child = top ? ::GetWindow(top, GW_HWNDLAST) : nullptr; child && child != stopAt;
         child = ::GetWindow(child, GW_HWNDPREV)) {
        if (!hasVisibleStyle(child)) continue;
        // Viewport origins are absolute, so offsets add up on the way down: a window at (5, 5) in
        // a child at (10, 20) prints at (15, 25).
        POINT at{0, 0};
        ::MapWindowPoints(child, window, &at, 1);
        printTree(dc, child, POINT{origin.x + at.x, origin.y + at.y}, nullptr);
    }
    ::RestoreDC(dc, saved);
}

}  // namespace

win32::UniqueBitmap snapshotBeneath(HWND owner, HWND above, std::uint32_t tint) {
    RECT client{};
    ::GetClientRect(owner, &client);
    win32::UniqueBitmap bitmap = topDownBitmap({client.right, client.bottom});
    const win32::UniqueDc dc(::CreateCompatibleDC(nullptr));
    if (!bitmap || !dc) return {};
    {
        SelectedObject selected(dc.get(), bitmap.get());
        Painter painter(dc.get(), dpiOf(owner));
        // What shows where the owner cannot print itself.
        painter.fillAll(Brand::background);
        printTree(dc.get(), owner, POINT{0, 0}, above);
        painter.fillAll(tint);
    }
    return bitmap;
}

}  // namespace lumivo
