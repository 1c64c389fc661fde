#pragma once

#include <windows.h>

#include <string>

namespace lumivo {

class Painter;

// A panel of the page: its inset background, its border and its caption.
void paintPanelFrame(Painter& painter, RECT bounds, const std::wstring& caption);

}  // namespace lumivo
