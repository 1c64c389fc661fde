// Crashes on purpose with crash reporting on, so that a test can see the report of a dying
// process. The DSN comes as the first argument, the program that sends the report as the second.
#include <windows.h>

#include <cstdint>

#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const lumivo::CrashReporting reporting(lumivo::win32::narrow(argv[1]), argv[2]);
    // An address the compiler cannot see is null, so that this is a real access violation.
    volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(argc - 3));
    return *nowhere;
}
