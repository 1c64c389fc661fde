// Writes the settings or the history file through the program's own services over and over,
// alternating the two contents of killed_writer_contents.h, until it is killed. The data folder
// is the one USERPROFILE names; the inherited event whose handle value comes as the second
// argument is set once the first write is whole.
// Usage: killed_writer.exe settings|history HANDLE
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

[[noreturn]] void writeSettingsForever(HANDLE firstWritten) {
    SettingsService service;
    service.load();
    for (long i = 0;; ++i) {
        service.settings = lumivo::testing::killedWriterSettings(i % 2);
        service.save();
        if (i == 0) SetEvent(firstWritten);
    }
}

[[noreturn]] void writeHistoryForever(HANDLE firstWritten) {
    const lumivo::testing::ManualClock clock;
    AnalyticsService history(clock);
    history.load();
    for (long i = 0;; ++i) {
        history.sessions = lumivo::testing::killedWriterEarlierSessions(i % 2);
        history.sessionStarted();
        history.sessionEnded();
        if (i == 0) SetEvent(firstWritten);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const lumivo::win32::UniqueHandle firstWritten(
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(argv[2], nullptr, 10))));
    try {
        const std::wstring_view file = argv[1];
        if (file == L"settings") writeSettingsForever(firstWritten.get());
        if (file == L"history") writeHistoryForever(firstWritten.get());
    } catch (const std::exception&) {
        return 1;
    }
    return 2;
}
