#pragma once

#include <windows.h>

#include "core/ports/mci.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

// mciSendStringW of winmm.dll, which is loaded on first use and kept.
class WinmmMci final : public Mci {
public:
    // Throws std::runtime_error "Cannot load winmm.dll (N)" when the library or its function is
    // not there; the next command tries again.
    std::uint32_t sendString(const std::string& command) override;

private:
    using SendString = DWORD(WINAPI*)(LPCWSTR command, LPWSTR returned, UINT returnedLength,
                                      HWND callback);

    SendString _sendString();

    UniqueModule _winmm;
    SendString _function = nullptr;
};

}  // namespace lumivo::win32
