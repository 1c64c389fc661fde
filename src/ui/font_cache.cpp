#include "ui/font_cache.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/dpi.h"

namespace lumivo {

namespace {

win32::UniqueFont createFont(int pixelHeight, int weight) {
    LOGFONTW description{};
    // A negative height asks for the em size, which is what a text style's size means.
    description.lfHeight = -pixelHeight;
    description.lfWeight = weight;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = CLEARTYPE_QUALITY;
    // Without Consolas the font mapper picks another fixed-pitch face.
    description.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::wstring_view(Brand::monoFamily).copy(description.lfFaceName, LF_FACESIZE - 1);
    win32::UniqueFont font(::CreateFontIndirectW(&description));
    if (!font) {
        throw std::runtime_error("Cannot create a font (" + std::to_string(::GetLastError()) + ")");
    }
    return font;
}

std::pair<int, int> keyOf(const TextStyle& style, UINT dpi) {
    return {std::max(1, scaleTo(style.size, dpi)), style.weight};
}

}  // namespace

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

FontCache::SharedFont FontCache::share(const TextStyle& style, UINT dpi) {
    const Key key = keyOf(style, dpi);
    SharedFont& font = _fonts[key];
    if (font) return font;
    font = _held[key].lock();
    if (!font) {
        font = std::make_shared<const win32::UniqueFont>(createFont(key.first, key.second));
        _held[key] = font;
    }
    return font;
}

}  // namespace lumivo
