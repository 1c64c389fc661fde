#pragma once

#include <filesystem>
#include <string>

#include "core/services/release_files.h"

namespace lumivo {

// What the installer script works with.
struct InstallerScriptInput {
    std::filesystem::path target;      // the installation folder
    std::filesystem::path source;      // the staged release
    std::filesystem::path executable;  // the installed Lumivo.exe
    ReleaseRemovals removals;          // files of the installed release that the new one lacks
};

// The text of "apply_update.bat": it waits until no Lumivo.exe runs any more, removes the
// obsolete files of the installed release, copies the staged release over the installation,
// starts the new executable and deletes itself. Lines end with a line feed alone.
std::string installerScriptText(const InstallerScriptInput& input);

}  // namespace lumivo
