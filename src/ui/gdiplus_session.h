#pragma once

#include <windows.h>

#include <string>

namespace lumivo {

// GDI+ is started once for the process by the first session and shut down by the last.
// Create one before any GDI+ object and keep it alive longer than all of them: disposing a GDI+
// object after GDI+ was shut down may crash.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    // Counts one GDI+ object as alive for as long as it exists (see GdiplusObject). Made while no
    // session is alive, or still alive when the last one ends, it is a lifetime fault.
    class ObjectEntry {
    public:
        ObjectEntry();
        ~ObjectEntry();
        ObjectEntry(const ObjectEntry&) = delete;
        ObjectEntry& operator=(const ObjectEntry&) = delete;
    };

    struct LifetimeFaults {
        int count = 0;
        std::string last;  // what the latest one was
    };

    static bool running();
    static long liveObjects();
    // The faults seen since the last call; the books start empty again. Tests fail on any.
    static LifetimeFaults takeLifetimeFaults();
};

}  // namespace lumivo
