#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace lumivo {

// The painting messages of a window that draws every pixel itself: WM_PAINT through a back
// buffer, so a repaint never flickers; WM_PRINTCLIENT straight into the caller's DC (dialog
// barriers take pictures of the page that way); and no background erase. The answer for those
// messages, nullopt for any other.
std::optional<LRESULT> paintMessage(HWND window, UINT message, WPARAM wParam,
                                    const std::function<void(HDC)>& paint);

}  // namespace lumivo
