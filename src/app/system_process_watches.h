#pragma once

#include <cstdint>
#include <optional>

#include "core/session/command_executor.h"
#include "win32/unique_handle.h"

namespace lumivo {

namespace win32 {
class Dispatcher;
}

// Watches processes of this PC for "--while-pid", their ends brought to the UI thread.
class SystemProcessWatches final : public ProcessWatches {
public:
    // Until it has a dispatcher, which must then outlive every watch, it watches nothing.
    void useDispatcher(win32::Dispatcher& dispatcher) { _dispatcher = &dispatcher; }
    bool canWatch() const { return _dispatcher != nullptr; }

    // The process with this id as a start of Lumivo already checked and held it: the next watch
    // of that id takes this handle rather than open the id again, which by then could name
    // another process.
    void adopt(std::uint32_t processId, win32::UniqueHandle process);

    std::variant<std::unique_ptr<SessionAttachment>, std::string> watch(
        std::uint32_t processId, std::function<void()> onEnded) override;

private:
    win32::Dispatcher* _dispatcher = nullptr;
    std::optional<std::uint32_t> _adoptedId;
    win32::UniqueHandle _adopted;
};

}  // namespace lumivo
