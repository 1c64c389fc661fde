#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/services/lumivo_service.h"
#include "win32/thread_pool_wait.h"
#include "win32/unique_handle.h"

namespace lumivo {

namespace win32 {
class Dispatcher;
}

// The process a session lasts for ("--while-pid"). It is held open from the moment it is
// named, so that its id cannot pass to another process meanwhile, and waited on by the thread
// pool; its end reaches the UI thread as a posted task. Attached to its session, the wait stops
// as the session ends in any other way, and a notice already on its way is dropped.
class ProcessEndWatch final : public SessionAttachment {
public:
    // The process to watch, or one line telling the user why it cannot be watched: it does not
    // exist, has ended, may not be opened, or is this very program.
    static std::variant<win32::UniqueHandle, std::string> open(std::uint32_t processId);

    // `onEnded` runs on the UI thread, at most once, and only while this watch exists.
    ProcessEndWatch(win32::UniqueHandle process, win32::Dispatcher& dispatcher,
                    std::function<void()> onEnded);

private:
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
    win32::UniqueHandle _process;
    std::optional<win32::ThreadPoolWait> _wait;  // last: stops before the handle is closed
};

}  // namespace lumivo
