#pragma once

#include "core/window_fit.h"

namespace lumivo {

// The screen edge the taskbar is docked to.
enum class TaskbarEdge { left, top, right, bottom };

// Where a notice of `size` goes: in the corner of the work area next to the notification area,
// `margin` pixels in from both sides, and never beyond the work area.
ScreenRect noticePlacement(const ScreenRect& workArea, TaskbarEdge taskbar, ScreenSize size,
                           int margin);

}  // namespace lumivo
