/*
 * Sends a window's paint and print messages to one paint callback, answers erase itself, and
 * returns nullopt for the rest.
 */
#include "ui/buffered_painting.h"

#include "ui/painter.h"

namespace lumivo {

std::optional<LRESULT> paintMessage(HWND window, UINT message, WPARAM wParam,
                                    const std::function<void(HDC)>& paint) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // paint() covers every pixel
        case WM_PAINT: {
            PaintScope scope(window);
            // Declared after scope, so it is destroyed first, while the scope whose DC it was
            // given still exists.
            BackBuffer buffer(scope.dc(), scope.clientRect());
            paint(buffer.dc());
            return 0;
        }
        case WM_PRINTCLIENT:
            paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace lumivo
