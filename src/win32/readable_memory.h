#pragma once

#include <cstddef>

namespace lumivo::win32 {

// Whether all `size` bytes from `start` are committed memory of this process that may be read.
// For a pointer that came with a message another program can send too: there it is only a number.
bool isReadableMemory(const void* start, std::size_t size);

}  // namespace lumivo::win32
