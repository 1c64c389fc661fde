/*
 * Answers from the process's memory map, region by region through VirtualQuery, without touching
 * the bytes asked about.
 */
#include "win32/readable_memory.h"

#include <windows.h>

#include <cstdint>

namespace lumivo::win32 {

namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

bool isReadableRegion(const MEMORY_BASIC_INFORMATION& region) {
    // PAGE_GUARD is a modifier that can accompany a readable protection, so it needs its own test.
    return region.State == MEM_COMMIT && (region.Protect & kReadable) != 0 &&
           (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

}  // namespace

bool isReadableMemory(const void* start, std::size_t size) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    // A sum that wraps would put the end below the start; the loop would then never run and the
    // answer would be true.
    if (first == 0 || size == 0 || first + size < first) return false;
    const std::uintptr_t end = first + size;
    // Region by region: the bytes may lie across two allocations.
    for (std::uintptr_t at = first; at < end;) {
        MEMORY_BASIC_INFORMATION region{};
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0 ||
            !isReadableRegion(region)) {
            return false;
        }
        // The base may lie below `at`: from 0x1800 in a region at 0x1000 of 0x2000 bytes, the next
        // step is 0x3000.
        at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

}  // namespace lumivo::win32
