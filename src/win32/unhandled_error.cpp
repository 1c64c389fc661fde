/*
 * Passes escaped exceptions to one process-wide handler, or to the debugger output while none is
 * installed.
 */
#include "win32/unhandled_error.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

// A function-local static is built on first use, so it is ready even during the start-up of other
// statics.
std::function<void(std::exception_ptr)>& handler() {
    static std::function<void(std::exception_ptr)> installed;
    return installed;
}

void printToDebugger(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        OutputDebugStringW((L"Lumivo: unhandled error: " + widen(e.what()) + L"\n").c_str());
    } catch (...) {
        OutputDebugStringW(L"Lumivo: unhandled error of unknown type\n");
    }
}

}  // namespace

void reportUnhandledError(std::exception_ptr error) noexcept {
    try {
        // If the handler itself throws, that is swallowed below and the error is not printed
        // instead.
        if (handler()) {
            handler()(error);
        } else {
            printToDebugger(error);
        }
    } catch (...) {
        // Reporting must never take the program down.
    }
}

// Replaces the earlier handler; an empty function brings the debugger output back.
void setUnhandledErrorHandler(std::function<void(std::exception_ptr)> newHandler) {
    handler() = std::move(newHandler);
}

}  // namespace lumivo::win32
