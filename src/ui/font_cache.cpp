#include "ui/font_cache.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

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

FontCache::Key FontCache::_keyOf(const TextStyle& style, UINT dpi, std::wstring face) {
    return {std::max(1, scaleTo(style.size, dpi)), style.weight, std::move(face)};
}

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

HFONT FontCache::font(const TextStyle& style, UINT dpi, std::wstring_view text) {
    return _share(_keyOf(style, dpi, scriptFaceFor(text, languageInUse())))->get();
}

FontCache::SharedFont FontCache::share(const TextStyle& style, UINT dpi) {
    return _share(_keyOf(style, dpi, scriptFaceFor(languageInUse())));
}

FontCache::SharedFont FontCache::_share(Key key) {
    SharedFont& font = _fonts[key];
    if (font) return font;
    font = _held[key].lock();
    if (!font) {
        font = std::make_shared<const win32::UniqueFont>(
            createFont(key.pixelHeight, key.weight, key.face));
        _held[key] = font;
    }
    return font;
}

}  // namespace lumivo
