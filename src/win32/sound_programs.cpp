/*
 * Appends each program's fixed subpath to the folder systemFolder() returns and hands both on as
 * text.
 */
#include "win32/sound_programs.h"

#include "core/path.h"
#include "core/path_text.h"
#include "win32/system_folder.h"

namespace lumivo::win32 {

SoundPrograms soundPrograms() {
    const Path system = systemFolder();
    return {pathText(system / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe"),
            pathText(system / L"taskkill.exe")};
}

}  // namespace lumivo::win32
