/*
 * Takes one reading of what the process holds by asking the system and the program's own GDI
 * counter. Windows are counted by nested enumeration on the calling thread, heap bytes by walking
 * each process heap under its lock, and the two system memory figures come from one query. That
 * query leaves both at zero if it fails.
 */
#include "resource_sample.h"

#include <psapi.h>

#include <vector>

#include "win32/unique_handle.h"

namespace lumivo::testing {

namespace {

BOOL CALLBACK countChild(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK countTopLevel(HWND window, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    // Goes through the whole tree, grandchildren included.
    EnumChildWindows(window, countChild, counter);
    return TRUE;
}

int threadWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

std::size_t bytesInUse(HANDLE heap) {
    std::size_t bytes = 0;
    // A heap that cannot be locked adds nothing to the total.
    if (!HeapLock(heap)) return 0;
    // A zeroed entry makes HeapWalk begin at the heap's first block.
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
}

std::size_t heapBytesInUse() {
    // The first call only asks how many heaps there are. The handle array is allocated before any
    // walk begins, so bytesInUse allocates nothing while it holds a lock.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    std::size_t bytes = 0;
    for (const HANDLE heap : heaps) bytes += bytesInUse(heap);
    return bytes;
}

}  // namespace

ResourceSample ResourceSample::take() {
    ResourceSample sample;
    sample.gdiObjects = win32::LiveGdiObjects::count();
    sample.windows = threadWindows();
    sample.heapBytes = heapBytesInUse();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
        // Wine fills only the short record and reports the process's own (anonymous) memory as
        // PagefileUsage; Windows gives the same commit charge in both fields.
        sample.privateBytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
        sample.workingSet = memory.WorkingSetSize;
    }
    return sample;
}

}  // namespace lumivo::testing
