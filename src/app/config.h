#pragma once

namespace lumivo {

struct LogicalSize {
    int width;
    int height;
};

// Static configuration of the program.
struct AppConfig {
    // The one fixed size of the window, in 96-DPI logical pixels of client area.
    static constexpr LogicalSize windowSizeFor{380, 620};
    static constexpr const wchar_t* windowTitle = L"Lumivo";
};

}  // namespace lumivo
