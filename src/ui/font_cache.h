#pragma once

#include <windows.h>

#include <map>
#include <utility>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

// Consolas (or the system's fixed-pitch fallback) in style's size and weight at dpi, owned by the
// caller: for a control that keeps the font it is given (WM_SETFONT), which the cache may not
// take away from under it. Throws std::runtime_error when the font cannot be made.
win32::UniqueFont createMonoFont(const TextStyle& style, UINT dpi);

// The fonts of the page, made once per pixel height and weight and kept while the page shows:
// it repaints every second and must not create a font each time. A font from here is for one
// paint or one measurement, never for a control to keep. Use it on the UI thread only.
class FontCache {
public:
    // The one cache of the UI thread.
    static FontCache& shared();

    // createMonoFont's font, made on the first call for its pixel height and weight.
    HFONT font(const TextStyle& style, UINT dpi);
    std::size_t size() const { return _fonts.size(); }
    // Deletes every font (a hidden window paints nothing); the next font() makes its font anew.
    void clear() { _fonts.clear(); }

private:
    std::map<std::pair<int, int>, win32::UniqueFont> _fonts;  // (pixel height, weight)
};

}  // namespace lumivo
