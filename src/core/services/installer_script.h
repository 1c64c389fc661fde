#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/path.h"
#include "core/services/release_files.h"

namespace lumivo {

// The folders the installer script works with. They reach it through its environment, never in
// its text: cmd reads a batch file in the console's code page, which cannot spell every name.
struct InstallerFolders {
    Path target;      // the installation folder
    Path source;      // the staged release
    Path executable;  // the installed Lumivo.exe
    Path system;      // the system folder with the tools the script runs
};

// The variables that hand the folders to the script, UTF-8.
std::vector<std::pair<std::string, std::string>> installerScriptEnvironment(
    const InstallerFolders& folders);

// The text of "apply_update.bat", plain ASCII, to be run in the folder that holds it: it waits
// until the Lumivo.exe whose process id is `lumivoProcessId` has ended, for about a minute at
// most, removes the obsolete files of the installed release, copies the staged release over the
// installation, starts the new executable and deletes itself. When the staged release has gone,
// it removes and copies nothing and starts the installed executable again. Obsolete files whose
// names hold anything but ASCII, or a ! or ^, are left in place. Lines end with a line feed
// alone.
std::string installerScriptText(const ReleaseRemovals& removals, std::uint32_t lumivoProcessId);

}  // namespace lumivo
