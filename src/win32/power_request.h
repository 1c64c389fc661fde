#pragma once

#include <windows.h>

#include <string>

#include "core/ports/awake_primitives.h"

namespace lumivo::win32 {

struct AwakeApi;

// A power request for the system, and the display when the scope says so, with the reason
// `powercfg /requests` shows.
// Cleared and closed when it goes, so no path out of a session leaves it behind; a process that
// ends frees its requests too.
class PowerRequest {
public:
    // Throws std::runtime_error naming the refused step and the system's error code; nothing is
    // held then.
    PowerRequest(const AwakeApi& api, const std::wstring& reason, AwakeScope scope);
    ~PowerRequest();
    PowerRequest(const PowerRequest&) = delete;
    PowerRequest& operator=(const PowerRequest&) = delete;

private:
    void _set(POWER_REQUEST_TYPE type, bool& held, const char* step);
    void _release() noexcept;

    const AwakeApi& _api;
    HANDLE _handle = INVALID_HANDLE_VALUE;
    bool _systemHeld = false;
    bool _displayHeld = false;
};

}  // namespace lumivo::win32
