#pragma once

#include <windows.h>

#include <compare>
#include <map>
#include <string>
#include <string_view>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The fonts of the page, made once per pixel height and weight and kept: the page repaints
// every second and must not create a font each time. Use it on the UI thread only.
class FontCache {
public:
    // The one cache of the UI thread; its fonts live until the program ends.
    static FontCache& shared();

    // Consolas (or the system's fixed-pitch fallback) in style's size and weight at dpi; in a
    // language Consolas cannot write, a face of that language's script.
    HFONT font(const TextStyle& style, UINT dpi);
    // The same, in a face that writes `text`'s script where the language's face cannot.
    HFONT font(const TextStyle& style, UINT dpi, std::wstring_view text);
    std::size_t size() const { return _fonts.size(); }

private:
    struct Key {
        int pixelHeight;
        int weight;
        std::wstring face;
        auto operator<=>(const Key&) const = default;
    };
    HFONT _font(const TextStyle& style, UINT dpi, std::wstring face);

    std::map<Key, win32::UniqueFont> _fonts;
};

}  // namespace lumivo
