#include "ui/font_cache.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/i18n/translation.h"
#include "ui/dpi.h"
#include "ui/script_face.h"

namespace lumivo {

namespace {

win32::UniqueFont createFont(int pixelHeight, int weight, const std::wstring& face) {
    LOGFONTW description{};
    // A negative height asks for the em size, which is what a text style's size means.
    description.lfHeight = -pixelHeight;
    description.lfWeight = weight;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = CLEARTYPE_QUALITY;
    // Without Consolas the font mapper picks another fixed-pitch face; a script's own face is
    // taken as it is.
    if (face == Brand::monoFamily) description.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::wstring_view(face).copy(description.lfFaceName, LF_FACESIZE - 1);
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
    return _font(style, dpi, scriptFaceFor(languageInUse()));
}

HFONT FontCache::font(const TextStyle& style, UINT dpi, std::wstring_view text) {
    return _font(style, dpi, scriptFaceFor(text, languageInUse()));
}

HFONT FontCache::_font(const TextStyle& style, UINT dpi, std::wstring face) {
    const Key key{std::max(1, scaleTo(style.size, dpi)), style.weight, std::move(face)};
    auto found = _fonts.find(key);
    if (found == _fonts.end()) {
        found = _fonts.emplace(key, createFont(key.pixelHeight, key.weight, key.face)).first;
    }
    return found->second.get();
}

}  // namespace lumivo
