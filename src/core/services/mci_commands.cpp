#include "core/services/mci_commands.h"

#include <algorithm>

#include "core/file_system.h"
#include "core/path_text.h"

namespace lumivo::mci_commands {

std::string mediaPath(const Path& file) {
    std::string path = pathText(files::absolute(file));
    std::replace(path.begin(), path.end(), '\\', '/');
    path.erase(std::remove(path.begin(), path.end(), '"'), path.end());
    return path;
}

std::string openCommand(std::string_view mediaPath, std::string_view deviceClause) {
    std::string command = "open \"";
    command += mediaPath;
    command += "\" ";
    // With an empty clause the alias follows the path after a single space.
    if (!deviceClause.empty()) {
        command += deviceClause;
        command += ' ';
    }
    command += "alias ";
    command += kAlias;
    return command;
}

}  // namespace lumivo::mci_commands
