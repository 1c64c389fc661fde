#pragma once

#include <windows.h>

#include <vector>

#include "core/services/crash_report.h"

namespace lumivo::win32 {

// The calling thread's stack, innermost first, from the caller of this function on, without
// `skip` more frames.
std::vector<StackFrame> captureStack(unsigned skip = 0);

// The stack of a thread stopped by a structured exception, from the exception's context,
// innermost (the faulting instruction) first. dbghelp walks it, reading memory safely, so a
// damaged stack ends the walk rather than the program.
std::vector<StackFrame> stackOf(const CONTEXT& context);

}  // namespace lumivo::win32
