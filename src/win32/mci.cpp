/*
 * Sends MCI command strings through a function looked up once, asking for no returned text and no
 * notification.
 */
#include "win32/mci.h"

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
    // Kept even if the lookup below throws, so a retry does not load it again.
    if (!_winmm) _winmm.emplace("winmm.dll");
    _function = _winmm->find("mciSendStringW");
    return _function;
}

}  // namespace lumivo::win32
