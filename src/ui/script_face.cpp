#include "ui/script_face.h"

#include <windows.h>

#include <initializer_list>
#include <map>
#include <string_view>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

namespace {

// Best first, for each language the monospace face cannot show.
std::initializer_list<const wchar_t*> facesFor(std::string_view code) {
    if (code == "ja") return {L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic", L"WenQuanYi Micro Hei"};
    if (code == "zh-CN") return {L"Microsoft YaHei UI", L"SimSun", L"WenQuanYi Micro Hei"};
    if (code == "ko") return {L"Malgun Gothic", L"Gulim", L"WenQuanYi Micro Hei"};
    if (code == "ar") return {L"Segoe UI", L"Tahoma", L"DejaVu Sans"};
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

}  // namespace

std::wstring scriptFaceFor(const catalog::Language& language) {
    // Asked for every font the cache makes: the answer is kept per language.
    static std::map<std::string_view, std::wstring> chosen;
    const auto found = chosen.find(language.code);
    if (found != chosen.end()) return found->second;
    return chosen.emplace(language.code, firstInstalledFace(language.code)).first->second;
}

}  // namespace lumivo
