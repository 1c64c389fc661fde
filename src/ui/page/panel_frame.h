#pragma once

#include <windows.h>

namespace lumivo {

class Painter;

// A panel of the page: its inset background, its border and its caption.
void paintPanelFrame(Painter& painter, RECT bounds, const wchar_t* caption);

}  // namespace lumivo
