#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "core/app_command.h"
#include "core/ports/clock.h"
#include "core/services/lumivo_service.h"

namespace lumivo {

class ManagedPolicies;
class SessionController;
class SettingsService;

// The processes a "--while-pid" session lasts for.
class ProcessWatches {
public:
    virtual ~ProcessWatches() = default;
    // A watch that calls `onEnded` on the UI thread, at most once and only while the watch lives,
    // once the process ends; or one line telling the user why the process cannot be watched.
    virtual std::variant<std::unique_ptr<SessionAttachment>, std::string> watch(
        std::uint32_t processId, std::function<void()> onEnded) = 0;
};

// Runs the commands of the command line in the running copy, through the same session
// controller as a click, and says what to print and which exit code the starting process ends
// with.
class CommandExecutor {
public:
    struct Services {
        SessionController& sessions;
        const SettingsService& settings;
        const ManagedPolicies& policies;  // as this copy holds them now, after every refresh
        const Clock& clock;
        ProcessWatches& processes;
        std::function<void()> showWindow;
        // Quits once the command has been answered: the sender still waits for its reply.
        std::function<void()> quitSoon;
    };

    explicit CommandExecutor(Services services) : _s(services) {}

    CommandReply run(const AppCommand& command);

private:
    CommandReply _turnOnUntil(int hour, int minute);
    CommandReply _turnOnWhileProcessRuns(std::uint32_t processId);
    CommandReply _turnOnReply(bool on) const;
    CommandReply _statusReply(bool withOffCode) const;

    Services _s;
};

}  // namespace lumivo
