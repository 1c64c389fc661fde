#include "app/system_process_watches.h"

#include "app/process_end_watch.h"

namespace lumivo {

std::variant<std::unique_ptr<SessionAttachment>, std::string> SystemProcessWatches::watch(
    std::uint32_t processId, std::function<void()> onEnded) {
    auto process = ProcessEndWatch::open(processId);
    if (auto* problem = std::get_if<std::string>(&process)) return std::move(*problem);
    return std::make_unique<ProcessEndWatch>(std::move(std::get<win32::UniqueHandle>(process)),
                                             _dispatcher, std::move(onEnded));
}

}  // namespace lumivo
