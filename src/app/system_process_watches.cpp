#include "app/system_process_watches.h"

#include <utility>

#include "app/process_end_watch.h"
#include "core/i18n/translation.h"

namespace lumivo {

void SystemProcessWatches::adopt(std::uint32_t processId, win32::UniqueHandle process) {
    _adoptedId = processId;
    _adopted = std::move(process);
}

std::variant<std::unique_ptr<SessionAttachment>, std::string> SystemProcessWatches::watch(
    std::uint32_t processId, std::function<void()> onEnded) {
    if (!_dispatcher) return tr("Lumivo cannot watch processes here.");
    // The adopted process serves the next watch alone: held any longer it would keep a process
    // object alive that nothing watches.
    win32::UniqueHandle adopted = std::move(_adopted);
    const bool adoptedIsThis = std::exchange(_adoptedId, std::nullopt) == processId;
    win32::UniqueHandle process;
    if (adoptedIsThis && adopted) {
        // A process that has ended since it was checked ends its session as the watch starts.
        process = std::move(adopted);
    } else {
        auto opened = ProcessEndWatch::open(processId);
        if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
        process = std::move(std::get<win32::UniqueHandle>(opened));
    }
    return std::make_unique<ProcessEndWatch>(std::move(process), *_dispatcher, std::move(onEnded));
}

}  // namespace lumivo
