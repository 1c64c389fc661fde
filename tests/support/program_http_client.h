#pragma once

#include "core/http/child_http_client.h"
#include "support/real_program.h"
#include "win32/child_process.h"
#include "win32/wide_text.h"

namespace lumivo::testing {

// The HTTP client as the program runs it: each exchange in a child, this build's Lumivo.exe.
struct ProgramHttpClient {
    explicit ProgramHttpClient(win32::Dispatcher& loop) : children(loop) {}

    win32::ChildProcesses children;
    ChildHttpClient client{children, win32::narrow(lumivoExePath())};
};

}  // namespace lumivo::testing
