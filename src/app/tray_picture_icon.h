#pragma once

#include <windows.h>

#include "core/session/session_glance.h"
#include "core/session/tray_picture.h"
#include "win32/unique_handle.h"

namespace lumivo {

// The colours for the notification area as it is now: the system's text colour in high
// contrast, otherwise those for the taskbar's light or dark mode.
TrayColors trayColorsNow();

// `state`'s picture at the small-icon size for `dpi`, in trayColorsNow(). Throws
// std::runtime_error when Windows cannot make the icon.
win32::UniqueIcon trayIconFor(GlanceState state, UINT dpi);

}  // namespace lumivo
