#pragma once

#include <windows.h>

namespace lumivo {

// GDI+ is started once for the process by the first session and shut down by the last.
// Create one before any GDI+ object and keep it alive longer than all of them.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
};

}  // namespace lumivo
