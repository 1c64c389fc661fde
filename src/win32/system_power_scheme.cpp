#include "win32/system_power_scheme.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <powrprof.h>
// clang-format on

#include <cstddef>
#include <stdexcept>
#include <string>

#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

// SUB_BUTTONS and LIDACTION, spelled out: not every SDK's headers define the second.
constexpr GUID kButtonSettings{
    0x4f971e89, 0xeebd, 0x4455, {0xa8, 0xde, 0x9e, 0x59, 0x04, 0x0e, 0x73, 0x47}};
constexpr GUID kLidCloseAction{
    0x5ca83367, 0x6e45, 0x459f, {0xa2, 0x7b, 0x47, 0x6b, 0x1d, 0x01, 0xc9, 0x36}};

// powrprof, loaded when a lid action is first needed rather than at every start. Found at run
// time, since a system may lack an export (Wine 8 has no PowerReadACValueIndex or
// PowerWriteACValueIndex at all, and a call to an import it lacks ends the process).
struct PowerPlans {
    SystemLibrary library{"powrprof.dll"};
    decltype(&PowerGetActiveScheme) getActive = library.find("PowerGetActiveScheme");
    decltype(&PowerSetActiveScheme) setActive = library.find("PowerSetActiveScheme");
    decltype(&PowerReadACValueIndex) readAc = library.find("PowerReadACValueIndex");
    decltype(&PowerWriteACValueIndex) writeAc = library.find("PowerWriteACValueIndex");

    // The active plan, copied out of the memory Windows hands over.
    std::optional<GUID> active() const {
        GUID* scheme = nullptr;
        if (getActive(nullptr, &scheme) != ERROR_SUCCESS || !scheme) return std::nullopt;
        const GUID copy = *scheme;
        LocalFree(scheme);
        return copy;
    }
};

// None when powrprof or one of its exports is missing.
std::optional<PowerPlans> powerPlans() {
    try {
        return std::optional<PowerPlans>(std::in_place);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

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

}  // namespace

std::optional<LidAction> SystemPowerScheme::activeLidAction() {
    const std::optional<PowerPlans> plans = powerPlans();
    if (!plans) return std::nullopt;
    const std::optional<GUID> scheme = plans->active();
    if (!scheme) return std::nullopt;
    DWORD value = 0;
    if (plans->readAc(nullptr, &*scheme, &kButtonSettings, &kLidCloseAction, &value) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return LidAction{schemeText(*scheme), value};
}

bool SystemPowerScheme::writeLidAction(const LidAction& action) {
    const std::optional<PowerPlans> plans = powerPlans();
    const std::optional<GUID> scheme = schemeOf(action.scheme);
    if (!plans || !scheme) return false;
    if (plans->writeAc(nullptr, &*scheme, &kButtonSettings, &kLidCloseAction, action.onAc) !=
        ERROR_SUCCESS) {
        return false;
    }
    // A stored value reaches the running system only when its plan is applied; another plan
    // that became active meanwhile must stay the active one.
    const std::optional<GUID> active = plans->active();
    if (!active || !IsEqualGUID(*active, *scheme)) return true;
    return plans->setActive(nullptr, &*scheme) == ERROR_SUCCESS;
}

bool hasModernStandby() {
    try {
        const SystemLibrary library{"powrprof.dll"};
        const decltype(&GetPwrCapabilities) capabilitiesOf = library.find("GetPwrCapabilities");
        SYSTEM_POWER_CAPABILITIES capabilities{};
        if (!capabilitiesOf(&capabilities)) return false;
        // AoAc is the byte just before DiskSpinDown; mingw-w64's headers still call it spare.
        const auto* bytes = reinterpret_cast<const BYTE*>(&capabilities);
        return bytes[offsetof(SYSTEM_POWER_CAPABILITIES, DiskSpinDown) - 1] != 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace lumivo::win32
