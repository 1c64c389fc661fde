#pragma once

#include <windows.h>

#include "core/app_command.h"

namespace lumivo {

// The conversation between a second start of Lumivo.exe and the running copy. The second start
// sends WM_COPYDATA to the running copy's main window: dwData kCommandMagic, the arguments
// encoded as in core/app_command_payload.h, and in wParam its own message-only window of class
// kCommandReplyClass. Before it returns, the running copy sends WM_COPYDATA back to that window
// (dwData kReplyMagic, the UTF-8 text to print) and answers kCommandAnswered | exit code.
// Anything else that arrives is not a command: a window of an older Lumivo answers 0.
constexpr ULONG_PTR kCommandMagic = 0x4C4D5643;  // "LMVC"
constexpr ULONG_PTR kReplyMagic = 0x4C4D5652;    // "LMVR"
constexpr LRESULT kCommandAnswered = 0x4C4D0000;
constexpr LRESULT kExitCodeMask = 0xFF;
constexpr wchar_t kCommandReplyClass[] = L"LumivoCommandReply";

}  // namespace lumivo
