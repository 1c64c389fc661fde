#pragma once

#include <windows.h>

#include <compare>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The fonts of the page, made once per pixel height, weight and face and kept while the page
// shows: it repaints every second and must not create a font each time. Every user of one style
// gets the same font, so the system realises it once. Use it on the UI thread only.
class FontCache {
public:
    using SharedFont = std::shared_ptr<const win32::UniqueFont>;

    // The one cache of the UI thread.
    static FontCache& shared();

    // Consolas (or the system's fixed-pitch fallback) in style's size and weight at dpi, for one
    // paint or one measurement; in a language Consolas cannot write, a face of that language's
    // script. Throws std::runtime_error when the font cannot be made.
    HFONT font(const TextStyle& style, UINT dpi) { return share(style, dpi)->get(); }
    // The same, in a face that writes `text`'s script where the language's face cannot.
    HFONT font(const TextStyle& style, UINT dpi, std::wstring_view text);
    // The same font, for a control that keeps the font it is given (WM_SETFONT): it lives as
    // long as the control holds its share, whatever clear() does.
    SharedFont share(const TextStyle& style, UINT dpi);
    std::size_t size() const { return _fonts.size(); }
    // Lets go of the cache's share of every font (a hidden window paints nothing); the fonts that
    // controls hold stay, and the next font() finds them.
    void clear() { _fonts.clear(); }

private:
    struct Key {
        int pixelHeight;
        int weight;
        std::wstring face;
        auto operator<=>(const Key&) const = default;
    };
    static Key _keyOf(const TextStyle& style, UINT dpi, std::wstring face);
    SharedFont _share(Key key);

    std::map<Key, SharedFont> _fonts;
    std::map<Key, std::weak_ptr<const win32::UniqueFont>> _held;  // by controls, maybe gone
};

}  // namespace lumivo
