#include "ui/font_cache.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/dpi.h"

namespace lumivo {

namespace {

win32::UniqueFont createMonoFont(int pixelHeight, int weight) {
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

}  // namespace

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

HFONT FontCache::font(const TextStyle& style, UINT dpi) {
    const std::pair key{std::max(1, scaleTo(style.size, dpi)), style.weight};
    auto found = _fonts.find(key);
    if (found == _fonts.end()) {
        found = _fonts.emplace(key, createMonoFont(key.first, key.second)).first;
    }
    return found->second.get();
}

}  // namespace lumivo
