#include "ui/dialogs/barrier_picture.h"

#include <algorithm>
#include <cstdint>

#include "ui/dialogs/window_snapshot.h"
#include "ui/painter.h"

namespace lumivo {

namespace {

// The page beneath under black at 54 %.
constexpr std::uint32_t kBarrierTint = 0x8A000000;
// What the barrier shows where there is no picture of the page.
constexpr std::uint32_t kFlatBarrier = 0xFF05090F;

}  // namespace

void BarrierPicture::take(HWND above) {
    _takeAtPaint = !::IsWindowVisible(_owner);
    if (_takeAtPaint) {
        _picture.reset();
    } else {
        _snapshot(above);
    }
}

void BarrierPicture::release() {
    _takeAtPaint = _takeAtPaint || held();
    _picture.reset();
}

void BarrierPicture::_snapshot(HWND above) {
    _takeAtPaint = false;
    _picture = snapshotBeneath(_owner, above, kBarrierTint);
}

void BarrierPicture::paint(HDC dc, UINT dpi, RECT client, HWND above) {
    // Painted while hidden too, as into a print of the window.
    if (_takeAtPaint) _snapshot(above);
    Painter(dc, dpi).fillAll(kFlatBarrier);
    const win32::UniqueDc picture(_picture ? ::CreateCompatibleDC(dc) : nullptr);
    if (!picture) return;
    BITMAP size{};
    ::GetObjectW(_picture.get(), sizeof size, &size);
    SelectedObject selected(picture.get(), _picture.get());
    ::BitBlt(dc, 0, 0, std::min<LONG>(size.bmWidth, client.right),
             std::min<LONG>(size.bmHeight, client.bottom), picture.get(), 0, 0, SRCCOPY);
}

}  // namespace lumivo
