#include "win32/mci.h"

#include <stdexcept>
#include <string>

#include "win32/wide_text.h"

namespace lumivo::win32 {

std::uint32_t WinmmMci::sendString(const std::string& command) {
    const SendString send = _sendString();
    const std::wstring text = widen(command);
    return send(text.c_str(), nullptr, 0, nullptr);
}

WinmmMci::SendString WinmmMci::_sendString() {
    if (_function) return _function;
    if (!_winmm) _winmm.reset(::LoadLibraryW(L"winmm.dll"));
    if (!_winmm) {
        throw std::runtime_error("Cannot load winmm.dll (" + std::to_string(::GetLastError()) +
                                 ")");
    }
    _function = reinterpret_cast<SendString>(
        reinterpret_cast<void*>(::GetProcAddress(_winmm.get(), "mciSendStringW")));
    if (!_function) {
        throw std::runtime_error("Cannot find mciSendStringW (" + std::to_string(::GetLastError()) +
                                 ")");
    }
    return _function;
}

}  // namespace lumivo::win32
