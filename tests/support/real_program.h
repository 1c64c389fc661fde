#pragma once

// What the suites that start the real Lumivo.exe share: where it is, and a wait for what it
// does in its own time.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "win32/wide_text.h"

namespace lumivo::testing {

// This build's Lumivo.exe (LUMIVO_EXE_PATH), as a Windows path.
inline std::wstring lumivoExePath() {
    std::wstring path = win32::widen(LUMIVO_EXE_PATH);
    // Built on Linux and run under Wine: the build tree is on Wine's Z: drive.
    if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

// Polls `condition` every 20 ms until it holds; false after `limit`, which only bounds a hang.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace lumivo::testing
