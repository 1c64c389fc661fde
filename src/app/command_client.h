#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/command_protocol.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The second start's side of the conversation: the copy of Lumivo that runs, as seen from
// another process.
class RunningCopy {
public:
    // The copy whose main window is of class `windowClass`, giving one that is still starting
    // `wait` to open its window. None when no window turned up.
    static std::optional<RunningCopy> find(const wchar_t* windowClass,
                                           std::chrono::milliseconds wait);

    // Hands the arguments to the running copy and returns its answer; an error reply when it
    // did not answer within `answerLimit` or did not take the command.
    CommandReply send(const std::vector<std::string>& arguments,
                      std::chrono::milliseconds answerLimit) const;

    // After it was told to quit: waits until the process has ended, so that a script may
    // replace its files next. False after `limit`.
    bool waitForEnd(std::chrono::milliseconds limit) const;

private:
    RunningCopy(HWND window, DWORD processId);

    HWND _window;
    DWORD _processId;
    win32::UniqueHandle _process;  // held from the start, so the id cannot go to another process
};

}  // namespace lumivo
