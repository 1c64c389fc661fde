#pragma once

#include "core/services/sound_service.h"

namespace lumivo::win32 {

// The programs the timer sound's players start, by their full paths in the Windows system folder
// (PowerShell in its WindowsPowerShell\v1.0 folder), so that no program of the same name beside
// Lumivo, often in Downloads, is started in their place. Throws std::runtime_error when Windows
// does not say where its system folder is.
SoundPrograms soundPrograms();

}  // namespace lumivo::win32
