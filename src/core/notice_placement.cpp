#include "core/notice_placement.h"

#include <algorithm>

namespace lumivo {

ScreenRect noticePlacement(const ScreenRect& workArea, TaskbarEdge taskbar, ScreenSize size,
                           int margin) {
    const int width = std::min(size.width, workArea.width());
    const int height = std::min(size.height, workArea.height());
    const int room = std::max(
        0, std::min({margin, (workArea.width() - width) / 2, (workArea.height() - height) / 2}));
    // The notification area ends the taskbar: at the right of a horizontal one, at the bottom
    // of a vertical one.
    const bool atLeft = taskbar == TaskbarEdge::left;
    const bool atTop = taskbar == TaskbarEdge::top;
    const int left = atLeft ? workArea.left + room : workArea.right - room - width;
    const int top = atTop ? workArea.top + room : workArea.bottom - room - height;
    return {left, top, left + width, top + height};
}

}  // namespace lumivo
