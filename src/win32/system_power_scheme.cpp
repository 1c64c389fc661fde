#include "win32/system_power_scheme.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <powrprof.h>
// clang-format on

#include <cstddef>
#include <string>

#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

// SUB_BUTTONS and LIDACTION, spelled out: not every SDK's headers define the second.
constexpr GUID kButtonSettings{0x4f971e89, 0xeebd, 0x4455,
                               {0xa8, 0xde, 0x9e, 0x59, 0x04, 0x0e, 0x73, 0x47}};
constexpr GUID kLidCloseAction{0x5ca83367, 0x6e45, 0x459f,
                               {0xa2, 0x7b, 0x47, 0x6b, 0x1d, 0x01, 0xc9, 0x36}};

std::string schemeText(const GUID& scheme) {
    wchar_t text[40] = {};
    StringFromGUID2(scheme, text, 40);
    return narrow(text);
}

std::optional<GUID> schemeOf(const std::string& text) {
    GUID scheme{};
    if (FAILED(IIDFromString(widen(text).c_str(), &scheme))) return std::nullopt;
    return scheme;
}

// The active plan, owned by this program until LocalFree.
std::optional<GUID> activeScheme() {
    GUID* active = nullptr;
    if (PowerGetActiveScheme(nullptr, &active) != ERROR_SUCCESS || !active) return std::nullopt;
    const GUID scheme = *active;
    LocalFree(active);
    return scheme;
}

}  // namespace

std::optional<LidAction> SystemPowerScheme::activeLidAction() {
    const std::optional<GUID> scheme = activeScheme();
    if (!scheme) return std::nullopt;
    DWORD value = 0;
    if (PowerReadACValueIndex(nullptr, &*scheme, &kButtonSettings, &kLidCloseAction, &value) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return LidAction{schemeText(*scheme), value};
}

bool SystemPowerScheme::writeLidAction(const LidAction& action) {
    const std::optional<GUID> scheme = schemeOf(action.scheme);
    if (!scheme) return false;
    if (PowerWriteACValueIndex(nullptr, &*scheme, &kButtonSettings, &kLidCloseAction,
                               action.onAc) != ERROR_SUCCESS) {
        return false;
    }
    // A stored value reaches the running system only when its plan is applied; another plan
    // that became active meanwhile must stay the active one.
    const std::optional<GUID> active = activeScheme();
    if (!active || !IsEqualGUID(*active, *scheme)) return true;
    return PowerSetActiveScheme(nullptr, &*scheme) == ERROR_SUCCESS;
}

bool hasModernStandby() {
    SYSTEM_POWER_CAPABILITIES capabilities{};
    if (!GetPwrCapabilities(&capabilities)) return false;
    // AoAc is the byte just before DiskSpinDown; mingw-w64's headers still call it spare.
    const auto* bytes = reinterpret_cast<const BYTE*>(&capabilities);
    return bytes[offsetof(SYSTEM_POWER_CAPABILITIES, DiskSpinDown) - 1] != 0;
}

}  // namespace lumivo::win32
