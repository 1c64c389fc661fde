#pragma once

#include <windows.h>

#include <cstddef>

namespace lumivo::testing {

// What the process holds at one moment: the figures that a leak makes grow.
struct ResourceSample {
    long gdiObjects = 0;  // held by the program's counted owners (GetGuiResources is 0 on Wine)
    int windows = 0;      // this thread's top-level windows and all their descendants
    // What the process's heaps hand out: every allocation of the program and of the system
    // libraries it calls, and nothing else.
    std::size_t heapBytes = 0;
    // What the system reports: in trial runs under Wine these rose once by about 900 KiB at a
    // different hour of the day each run while the heaps stayed put, so they are reported, not
    // judged.
    std::size_t privateBytes = 0;
    std::size_t workingSet = 0;

    static ResourceSample take();
};

}  // namespace lumivo::testing
