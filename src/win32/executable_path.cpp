#include "win32/executable_path.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumivo::win32 {

namespace {
// Long-path-aware installations go beyond MAX_PATH; no path goes beyond this.
constexpr std::size_t kLongestPath = 32768;
}  // namespace

Path executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            throw std::runtime_error("Cannot find the program's path (" +
                                     std::to_string(::GetLastError()) + ")");
        }
        // A result that fills the buffer may have been cut short.
        if (length < size) return Path(std::wstring(buffer.data(), length));
        if (buffer.size() >= kLongestPath) {
            throw std::runtime_error("The program's path is too long");
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace lumivo::win32
