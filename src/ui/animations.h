#pragma once

#include <windows.h>

namespace lumivo {

// "Show animations in Windows" (Settings, Accessibility, Visual effects); on when Windows cannot
// tell.
inline bool animationsWanted() {
    BOOL wanted = TRUE;
    return !::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &wanted, 0) || wanted;
}

}  // namespace lumivo
