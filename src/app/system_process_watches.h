#pragma once

#include "core/session/command_executor.h"

namespace lumivo {

namespace win32 {
class Dispatcher;
}

// Watches processes of this PC for "--while-pid", their ends brought to the UI thread.
class SystemProcessWatches final : public ProcessWatches {
public:
    // `dispatcher` must outlive every watch.
    explicit SystemProcessWatches(win32::Dispatcher& dispatcher) : _dispatcher(dispatcher) {}

    std::variant<std::unique_ptr<SessionAttachment>, std::string> watch(
        std::uint32_t processId, std::function<void()> onEnded) override;

private:
    win32::Dispatcher& _dispatcher;
};

}  // namespace lumivo
