#pragma once

#include <windows.h>

#include <functional>

#include "app/command_protocol.h"
#include "core/app_command.h"

namespace lumivo {

// The running copy's side: answers a WM_COPYDATA that carries a command from a second start.
// The message may come from any program on the desktop, so it is taken only in the exact shape
// of command_protocol.h: the right dwData, a payload within the size limit that decodes into
// arguments, which are then read by the command-line parser like any command line. Only a
// command that parser accepts reaches `run`; anything else gets an error reply or, when it is
// not a command at all, the answer DefWindowProc would give. The reply goes only to a window of
// the reply class, and a sender that hangs cannot hold this copy up for long.
LRESULT answerCommandMessage(HWND self, WPARAM wp, LPARAM lp,
                             const std::function<CommandReply(const AppCommand&)>& run);

}  // namespace lumivo
