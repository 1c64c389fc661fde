// The temporary folder as Windows reports it. Linked into the core on Windows only.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "core/platform/temp_folder.h"

namespace lumivo::platform {

Path temporaryFolder() {
    // At most MAX_PATH + 1 characters and the terminating zero, as GetTempPathW documents.
    wchar_t folder[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, folder);
    if (length == 0 || length > MAX_PATH + 1) {
        throw std::runtime_error("Cannot find the temporary folder (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    return Path(std::wstring(folder, length));
}

}  // namespace lumivo::platform
