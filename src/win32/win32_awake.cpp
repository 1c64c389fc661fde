/*
 * Keeps the PC awake, nudges the cursor and reads power, idle and lock state through an AwakeApi
 * table of entry points. The free functions work on the table they are given; Win32Awake hands
 * them the one _calls() picks. A rejected cursor event throws, while a failed query gives an
 * unknown, empty or false answer. Besides the table pointer, the class keeps only its power
 * request, which setPowerRequest replaces as a whole.
 */
#include "win32/win32_awake.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "win32/awake_api.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

static_assert(sizeof(void*) != 8 || sizeof(INPUT) == 40, "SendInput is told 40-byte records");
static_assert(sizeof(SYSTEM_POWER_STATUS) == 12);

// ES_CONTINUOUS makes a state last until the thread's next such call; without it the flags would
// only reset the idle timers once.
constexpr EXECUTION_STATE kKeepAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;
constexpr EXECUTION_STATE kKeepSystemAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;
constexpr EXECUTION_STATE kLetSleep = ES_CONTINUOUS;
constexpr DWORD kNudgePauseMs = 20;

// The block keeps the table's own free function, so it goes back through the same table that
// allocated it, also when a later call throws.
UniqueCoTaskMem<void> allocateZeroed(const AwakeApi& api, std::size_t size) {
    UniqueCoTaskMem<void> block(api.coTaskMemAlloc(size), CoTaskMemFreer{api.coTaskMemFree});
    if (!block) {
        throw std::invalid_argument("Cannot allocate " + std::to_string(size) + " bytes");
    }
    std::memset(block.get(), 0, size);
    return block;
}

// The head of WTSINFOEXW at level 1, which not every SDK's headers declare; nothing after the
// flags is read. The union behind the level holds 64-bit times, hence its alignment.
struct SessionInfoExHead {
    DWORD level;
    // The alignment puts sessionId at offset 8 rather than 4, and the flags at 16.
    alignas(8) ULONG sessionId;
    LONG sessionState;
    LONG sessionFlags;
};
constexpr auto kSessionInfoEx = static_cast<WTS_INFO_CLASS>(25);  // WTSSessionInfoEx
constexpr LONG kSessionStateLock = 0;                             // WTS_SESSIONSTATE_LOCK

// Without MOUSEEVENTF_ABSOLUTE, dx is a distance from the current position; dy stays 0 from the
// zeroed block.
void writeRelativeMove(INPUT& input, LONG dx) {
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
}

}  // namespace

void setLumivo(const AwakeApi& api, bool on, AwakeScope scope) {
    const EXECUTION_STATE held =
        scope == AwakeScope::systemAndDisplay ? kKeepAwake : kKeepSystemAwake;
    api.setThreadExecutionState(on ? held : kLetSleep);
}

void jiggleCursor(const AwakeApi& api) {
    const auto block = allocateZeroed(api, sizeof(INPUT));
    auto* input = static_cast<INPUT*>(block.get());
    // One zeroed record serves both moves, as only dx changes. If the second is rejected, the
    // cursor stays where the first left it.
    for (const LONG dx : {1, -1}) {
        writeRelativeMove(*input, dx);
        if (api.sendInput(1, input, sizeof(INPUT)) != 1) {
            throw std::runtime_error("SendInput failed");
        }
        api.sleep(kNudgePauseMs);
    }
}

PowerInfo getPowerInfo(const AwakeApi& api) {
    const auto block = allocateZeroed(api, sizeof(SYSTEM_POWER_STATUS));
    auto* status = static_cast<SYSTEM_POWER_STATUS*>(block.get());
    if (!api.getSystemPowerStatus(status)) return unknownPowerInfo();
    return powerInfoFromStatus(status->ACLineStatus, status->BatteryFlag,
                               status->BatteryLifePercent);
}

std::optional<std::uint32_t> millisecondsSinceLastInput(const AwakeApi& api) {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!api.getLastInputInfo(&info)) return std::nullopt;
    // Both are GetTickCount values: the unsigned difference stays right across the wrap after
    // 49.7 days of uptime.
    const DWORD now = api.getTickCount();
    // With the last input at 0xFFFFFFFB and now at 5, the difference is 10 ms.
    return static_cast<std::uint32_t>(static_cast<DWORD>(now - info.dwTime));
}

bool sessionIsLocked(const AwakeApi& api) {
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!api.wtsQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION,
                                         kSessionInfoEx, &buffer, &bytes) ||
        !buffer) {
        return false;
    }
    // Owned from here on, so the early return below frees the buffer too.
    const std::unique_ptr<WCHAR, decltype(api.wtsFreeMemory)> owned(buffer, api.wtsFreeMemory);
    // The size is checked before the cast, so no field is read beyond what was returned.
    if (bytes < sizeof(SessionInfoExHead)) return false;
    const auto* info = reinterpret_cast<const SessionInfoExHead*>(buffer);
    return info->level == 1 && info->sessionFlags == kSessionStateLock;
}

void setLumivo(bool on, AwakeScope scope) { setLumivo(systemAwakeApi(), on, scope); }
void jiggleCursor() { jiggleCursor(systemAwakeApi()); }
PowerInfo getPowerInfo() { return getPowerInfo(systemAwakeApi()); }

Win32Awake::Win32Awake() = default;
Win32Awake::Win32Awake(const AwakeApi& api) : _api(&api) {}
Win32Awake::~Win32Awake() = default;

// systemAwakeApi() is called only when no table was given, and anew on each use, so a failure in
// it surfaces in the calling method.
const AwakeApi& Win32Awake::_calls() const { return _api ? *_api : systemAwakeApi(); }

// The win32:: prefix is needed: inside the class, the member's name hides the free function.
void Win32Awake::setLumivo(bool on, AwakeScope scope) { win32::setLumivo(_calls(), on, scope); }
void Win32Awake::jiggleCursor() { win32::jiggleCursor(_calls()); }
PowerInfo Win32Awake::getPowerInfo() { return win32::getPowerInfo(_calls()); }

void Win32Awake::setPowerRequest(std::optional<std::string> reason, AwakeScope scope) {
    // The old request goes first, so none is held when there is no reason or when creating the new
    // one throws.
    _powerRequest.reset();
    if (!reason) return;
    try {
        _powerRequest.emplace(_calls(), widen(*reason), scope);
    } catch (const std::exception& error) {
        OutputDebugStringA(
            (std::string("Lumivo: no power request: ") + error.what() + "\n").c_str());
    }
}

bool Win32Awake::sessionIsLocked() {
    try {
        return win32::sessionIsLocked(_calls());
    } catch (const std::exception&) {
        return false;  // the session service's library could not be loaded
    }
}

std::optional<std::uint32_t> Win32Awake::millisecondsSinceLastInput() {
    try {
        return win32::millisecondsSinceLastInput(_calls());
    } catch (const std::exception&) {
        return std::nullopt;  // user32 could not be loaded: nothing tells when input came
    }
}

}  // namespace lumivo::win32
