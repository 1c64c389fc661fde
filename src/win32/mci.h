#pragma once

#include <windows.h>

#include <optional>

#include "core/ports/mci.h"
#include "win32/system_library.h"

namespace lumivo::win32 {

// mciSendStringW of winmm.dll, which is loaded from System32 on first use and kept.
class WinmmMci final : public Mci {
public:
    // Throws std::runtime_error "Cannot load winmm.dll (N)" when the library or its function is
    // not there; the next command tries again.
    std::uint32_t sendString(const std::string& command) override;

private:
    using SendString = DWORD(WINAPI*)(LPCWSTR command, LPWSTR returned, UINT returnedLength,
                                      HWND callback);

    SendString _sendString();

    std::optional<SystemLibrary> _winmm;
    SendString _function = nullptr;
};

}  // namespace lumivo::win32
