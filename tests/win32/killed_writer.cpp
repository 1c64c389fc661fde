// Writes the settings or the history file through the program's own services, alternating the
// two contents of killed_writer_contents.h, one write each time the inherited event `go` is set,
// and sets the inherited event `done` once that write is whole; until it is killed. The data
// folder is the one USERPROFILE names. The events' handle values come as numbers.
// Usage: killed_writer.exe settings|history GO DONE
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <exception>
#include <string_view>

#include "core/services/analytics_service.h"
#include "core/services/settings_service.h"
#include "killed_writer_contents.h"
#include "support/manual_clock.h"
#include "win32/unique_handle.h"

namespace {

using lumivo::AnalyticsService;
using lumivo::SettingsService;

struct Gate {
    HANDLE go;
    HANDLE done;

    bool open() const { return WaitForSingleObject(go, INFINITE) == WAIT_OBJECT_0; }
    void passed() const { SetEvent(done); }
};

void writeSettingsOnCue(const Gate& gate) {
    SettingsService service;
    service.load();
    for (long i = 0; gate.open(); ++i) {
        service.settings = lumivo::testing::killedWriterSettings(i % 2);
        service.save();
        gate.passed();
    }
}

void writeHistoryOnCue(const Gate& gate) {
    const lumivo::testing::ManualClock clock;
    AnalyticsService history(clock);
    history.load();
    for (long i = 0; gate.open(); ++i) {
        history.sessions = lumivo::testing::killedWriterEarlierSessions(i % 2);
        history.sessionStarted();
        history.sessionEnded();
        gate.passed();
    }
}

lumivo::win32::UniqueHandle inheritedHandle(const wchar_t* value) {
    return lumivo::win32::UniqueHandle(
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(value, nullptr, 10))));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const lumivo::win32::UniqueHandle go = inheritedHandle(argv[2]);
    const lumivo::win32::UniqueHandle done = inheritedHandle(argv[3]);
    const Gate gate{go.get(), done.get()};
    try {
        const std::wstring_view file = argv[1];
        if (file == L"settings") writeSettingsOnCue(gate);
        if (file == L"history") writeHistoryOnCue(gate);
    } catch (const std::exception&) {
        return 1;
    }
    return 2;
}
