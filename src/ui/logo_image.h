#pragma once

#include <windows.h>

#include "win32/unique_handle.h"

namespace lumivo {

// The page's logo, as bitmaps in the executable's resources made at build time for the sizes
// its box takes at the usual scales: loaded when the page is painted, let go while the window
// is hidden, and never decoded at run time.
class LogoImage {
public:
    // The bitmap (premultiplied 32-bit) made for a box of `size` device pixels, else the
    // nearest larger one, else the largest; nullptr when none loads, so that callers keep their
    // layout with an empty box.
    HBITMAP get(SIZE size);
    // Lets go of the bitmap; the next get() loads it again.
    void release() { _bitmap.reset(); }

    // The size of the bitmap that get(size) uses, from the build's table of sizes.
    static SIZE bitmapSizeFor(SIZE size);

private:
    SIZE _size{};
    win32::UniqueBitmap _bitmap;
};

}  // namespace lumivo
