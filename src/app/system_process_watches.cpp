#include "app/system_process_watches.h"

#include <utility>

#include "app/process_end_watch.h"

namespace lumivo {

void SystemProcessWatches::adopt(std::uint32_t processId, win32::UniqueHandle process) {
    _adoptedId = processId;
    _adopted = std::move(process);
}

std::variant<std::unique_ptr<SessionAttachment>, std::string> SystemProcessWatches::watch(
    std::uint32_t processId, std::function<void()> onEnded) {
    if (!_dispatcher) return std::string("Lumivo cannot watch processes here.");
    win32::UniqueHandle process;
    if (_adoptedId == processId && _adopted) {
        // A process that has ended since it was checked ends its session as the watch starts.
        process = std::move(_adopted);
    } else {
        auto opened = ProcessEndWatch::open(processId);
        if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
        process = std::move(std::get<win32::UniqueHandle>(opened));
    }
    _adoptedId.reset();
    return std::make_unique<ProcessEndWatch>(std::move(process), *_dispatcher, std::move(onEnded));
}

}  // namespace lumivo
