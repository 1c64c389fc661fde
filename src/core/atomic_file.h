#pragma once

#include <string>
#include <string_view>

#include "core/path.h"

namespace lumivo {

// The whole content of a file, byte for byte. Throws std::system_error naming the file when it
// cannot be opened or read.
std::string readFile(const Path& file);

// Replaces the file's content so that a reader, a crash or a power cut sees either the old
// content or the new one, never a mix or a truncated file: the bytes go to a temporary file in
// the same folder, which is flushed to the disk, closed and then renamed over the file.
// On failure the old file is left as it was, the temporary file is removed and a
// std::system_error naming the file is thrown.
void writeFileAtomically(const Path& file, std::string_view content);

}  // namespace lumivo
