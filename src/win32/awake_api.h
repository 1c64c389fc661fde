#pragma once

#include <objbase.h>
#include <windows.h>
#include <wtsapi32.h>

#include <cstdint>
#include <optional>

#include "core/ports/awake_primitives.h"
#include "core/power_info.h"

namespace lumivo::win32 {

// The system entry points behind the awake primitives. The program uses the table resolved from
// the system libraries; tests hand in their own to reach paths a healthy system never takes.
struct AwakeApi {
    decltype(&::SetThreadExecutionState) setThreadExecutionState;
    decltype(&::SendInput) sendInput;
    decltype(&::Sleep) sleep;
    decltype(&::GetSystemPowerStatus) getSystemPowerStatus;
    decltype(&::CoTaskMemAlloc) coTaskMemAlloc;
    decltype(&::CoTaskMemFree) coTaskMemFree;
    decltype(&::PowerCreateRequest) powerCreateRequest;
    decltype(&::PowerSetRequest) powerSetRequest;
    decltype(&::PowerClearRequest) powerClearRequest;
    decltype(&::CloseHandle) closeHandle;
    decltype(&::GetLastError) getLastError;
    decltype(&::GetLastInputInfo) getLastInputInfo;
    decltype(&::GetTickCount) getTickCount;
    decltype(&::WTSQuerySessionInformationW) wtsQuerySessionInformationW;
    decltype(&::WTSFreeMemory) wtsFreeMemory;
};

// Resolved on first use from kernel32, user32, ole32 and wtsapi32, which then stay loaded for the
// life of the process. Throws std::runtime_error when a library or an export cannot be found.
const AwakeApi& systemAwakeApi();

void setLumivo(const AwakeApi& api, bool on, AwakeScope scope);
void jiggleCursor(const AwakeApi& api);
PowerInfo getPowerInfo(const AwakeApi& api);
std::optional<std::uint32_t> millisecondsSinceLastInput(const AwakeApi& api);
// What the session service says of this session's lock; false when it cannot tell.
bool sessionIsLocked(const AwakeApi& api);

}  // namespace lumivo::win32
