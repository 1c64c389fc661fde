#pragma once

#include <windows.h>

#include <map>
#include <utility>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The fonts of the page, made once per pixel height and weight and kept: the page repaints
// every second and must not create a font each time. Use it on the UI thread only.
class FontCache {
public:
    // The one cache of the UI thread; its fonts live until the program ends.
    static FontCache& shared();

    // Consolas (or the system's fixed-pitch fallback) in style's size and weight at dpi.
    HFONT font(const TextStyle& style, UINT dpi);
    std::size_t size() const { return _fonts.size(); }

private:
    std::map<std::pair<int, int>, win32::UniqueFont> _fonts;  // (pixel height, weight)
};

}  // namespace lumivo
