#include "ui/script_face.h"

#include <windows.h>

#include <map>
#include <span>
#include <string_view>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

namespace {

constexpr const wchar_t* kJapaneseFaces[] = {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic",
                                             L"WenQuanYi Micro Hei"};
constexpr const wchar_t* kChineseFaces[] = {L"Microsoft YaHei UI", L"SimSun",
                                            L"WenQuanYi Micro Hei"};
constexpr const wchar_t* kKoreanFaces[] = {L"Malgun Gothic", L"Gulim", L"WenQuanYi Micro Hei"};
constexpr const wchar_t* kArabicFaces[] = {L"Segoe UI", L"Tahoma", L"DejaVu Sans"};

// Best first, for each language the monospace face cannot show.
std::span<const wchar_t* const> facesFor(std::string_view code) {
    if (code == "ja") return kJapaneseFaces;
    if (code == "zh-CN") return kChineseFaces;
    if (code == "ko") return kKoreanFaces;
    if (code == "ar") return kArabicFaces;
    return {};
}

int CALLBACK noteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool isInstalled(const wchar_t* face) {
    const win32::WindowDc screen(nullptr);
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::wstring_view(face).copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(screen.get(), &wanted, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring firstInstalledFace(std::string_view code) {
    for (const wchar_t* face : facesFor(code)) {
        if (isInstalled(face)) return face;
    }
    return Brand::monoFamily;
}

// Asked for every font the cache makes: the answer is kept per language.
const std::wstring& faceForCode(std::string_view code) {
    static std::map<std::string_view, std::wstring> chosen;
    const auto found = chosen.find(code);
    if (found != chosen.end()) return found->second;
    return chosen.emplace(code, firstInstalledFace(code)).first->second;
}

bool within(wchar_t c, wchar_t first, wchar_t last) { return c >= first && c <= last; }

// The language whose faces write `c`, for the scripts Consolas lacks; "" for the others. Han is
// Japanese in Japanese and Chinese elsewhere.
std::string_view scriptOf(wchar_t c, std::string_view language) {
    if (within(c, 0x0600, 0x06FF) || within(c, 0x0750, 0x077F) || within(c, 0xFB50, 0xFDFF) ||
        within(c, 0xFE70, 0xFEFF))
        return "ar";
    if (within(c, 0x3040, 0x30FF) || within(c, 0x31F0, 0x31FF)) return "ja";
    if (within(c, 0x1100, 0x11FF) || within(c, 0x3130, 0x318F) || within(c, 0xAC00, 0xD7AF))
        return "ko";
    if (within(c, 0x3400, 0x9FFF) || within(c, 0xF900, 0xFAFF) || within(c, 0x3000, 0x303F) ||
        within(c, 0xFF00, 0xFFEF))
        return language == "ja" || language == "ko" ? language : "zh-CN";
    return {};
}

}  // namespace

std::wstring scriptFaceFor(const catalog::Language& language) { return faceForCode(language.code); }

std::wstring scriptFaceFor(std::wstring_view text, const catalog::Language& language) {
    for (const wchar_t c : text) {
        if (c < 0x0600) continue;
        const std::string_view script = scriptOf(c, language.code);
        if (!script.empty() && script != language.code) return faceForCode(script);
    }
    return faceForCode(language.code);
}

}  // namespace lumivo
