#pragma once

#include <optional>
#include <string>

#include "core/path.h"
#include "core/ports/power_scheme.h"

namespace lumivo {

// The user's own lid-close action, kept in the data folder for as long as Lumivo has the power
// plan changed, so that it can always be put back: at the next start if the program was killed
// meanwhile, or by hand with powercfg.
class LidActionFile {
public:
    static constexpr const char* kFileName = "lid_action_restore.json";

    explicit LidActionFile(Path file) : _file(std::move(file)) {}

    const Path& path() const { return _file; }
    bool exists() const;
    // Written atomically. Throws std::system_error naming the file; an older content stays.
    void save(const LidAction& action) const;
    // Throws UnreadableJson when the file is not one that save() wrote, std::system_error when
    // it cannot be read at all.
    LidAction load() const;
    // Gone already is no error. Never throws.
    void remove() const;
    // Renamed to "<name>.bad", replacing an older one; returns the new name. Throws
    // std::system_error when the rename fails.
    Path keepAside() const;

private:
    Path _file;
};

// What a run that ended without putting the lid action back left behind, dealt with before
// anything else at start-up: the action is written back and the file removed. A file that
// cannot be read is kept aside and nothing is written, since half of it could be anyone's value;
// a write Windows refuses keeps the file for the next start. Returns what the user should hear
// of, none when there was nothing left or all went well.
std::optional<std::string> restoreLeftLidAction(const LidActionFile& file, PowerScheme& scheme);

}  // namespace lumivo
