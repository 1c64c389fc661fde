#pragma once

#include <windows.h>

#include "win32/unique_handle.h"

namespace lumivo {

// The dimmed picture of the page that a dialog or the history shows around its card. It is as
// large as the page, so it is held only while the page shows: taken as the card is laid out,
// let go when the window hides, and taken again by the first paint after, of the page as it is
// by then.
class BarrierPicture {
public:
    explicit BarrierPicture(HWND owner) : _owner(owner) {}

    // A picture of the owner beneath `above` (the card's window), now if the owner shows, else
    // at the first paint.
    void take(HWND above);
    // Until the next paint.
    void release();
    bool held() const { return static_cast<bool>(_picture); }
    // The picture over the flat tint, which alone covers what the picture cannot (a page grown
    // since it was taken, a picture that could not be made).
    void paint(HDC dc, UINT dpi, RECT client, HWND above);

private:
    void _snapshot(HWND above);

    HWND _owner;
    win32::UniqueBitmap _picture;
    bool _takeAtPaint = false;
};

}  // namespace lumivo
