// The user's folders as Windows reports them. Linked into the core on Windows only.
#include <shlobj.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/platform/user_folders.h"
#include "win32/unique_handle.h"

namespace lumivo::platform {

std::optional<Path> userProfileFolder() {
    const wchar_t* value = ::_wgetenv(L"USERPROFILE");
    // An empty value names no folder: it would put the data folder at the root of a drive.
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return Path(value);
}

Path applicationSupportFolder() {
    PWSTR raw = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
    // The buffer is the caller's to free whether the call succeeded or not.
    const win32::UniqueCoTaskMem<wchar_t> folder(raw);
    if (FAILED(result) || !folder) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        throw std::runtime_error(std::string("Cannot find the roaming application-data folder (") +
                                 code + ")");
    }
    return Path(folder.get());
}

}  // namespace lumivo::platform
