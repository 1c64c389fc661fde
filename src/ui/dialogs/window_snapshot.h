#pragma once

#include <windows.h>

#include <cstdint>

#include "win32/unique_handle.h"

namespace lumivo {

// A picture of what owner shows beneath its child `above`: its client area and its visible
// children lower in the z-order, each printed through WM_PRINT, so that it works while the
// window is covered or hidden. The picture is tinted with argb (translucent) and is the size of
// owner's client area. Empty when no bitmap could be made.
win32::UniqueBitmap snapshotBeneath(HWND owner, HWND above, std::uint32_t tint);

}  // namespace lumivo
