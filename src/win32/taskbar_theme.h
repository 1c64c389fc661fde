#pragma once

namespace lumivo::win32 {

// Whether the taskbar and the notification area are light: Windows' "Choose your default
// Windows mode", which may differ from the apps' mode. False (dark, Windows' default) when the
// value is absent, as on releases before the light taskbar.
bool taskbarUsesLightTheme();

}  // namespace lumivo::win32
