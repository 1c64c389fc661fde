#include "win32/winget_installs.h"

#include <windows.h>

#include <iterator>
#include <optional>

#include "win32/registry_text.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

constexpr const wchar_t* kUninstallPath =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// winget marks the entries it writes with the package they belong to.
constexpr const wchar_t* kPackageIdentifier = L"WinGetPackageIdentifier";
constexpr const wchar_t* kInstallLocation = L"InstallLocation";

std::optional<UniqueKey> openForReading(HKEY root, const wchar_t* path, REGSAM access) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, path, 0, access, &opened) != ERROR_SUCCESS) return std::nullopt;
    return UniqueKey(opened);
}

std::optional<std::wstring> textValue(HKEY key, const wchar_t* name) {
    std::wstring value;
    // A value that grew in between is read as not there: this is no moment to retry.
    if (readRegistryText(key, name, value) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

void addFoldersOf(HKEY root, std::vector<std::wstring>& folders) {
    const auto entries = openForReading(root, kUninstallPath, KEY_ENUMERATE_SUB_KEYS);
    if (!entries) return;
    wchar_t name[256];  // the longest key name the registry allows, with its NUL
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(std::size(name));
        const LSTATUS result = ::RegEnumKeyExW(entries->get(), index, name, &length, nullptr,
                                               nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return;
        if (result != ERROR_SUCCESS) continue;
        const auto entry = openForReading(entries->get(), name, KEY_QUERY_VALUE);
        if (!entry || !textValue(entry->get(), kPackageIdentifier)) continue;
        if (auto folder = textValue(entry->get(), kInstallLocation); folder && !folder->empty()) {
            folders.push_back(std::move(*folder));
        }
    }
}

}  // namespace

std::vector<std::wstring> wingetInstallFolders() {
    std::vector<std::wstring> folders;
    addFoldersOf(HKEY_CURRENT_USER, folders);
    addFoldersOf(HKEY_LOCAL_MACHINE, folders);
    return folders;
}

}  // namespace lumivo::win32
