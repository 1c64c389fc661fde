/*
 * Turns starting with Windows on or off by writing or deleting one string value in the Run key
 * under _root. bringInLine first compares the stored value with the command through _holds and
 * calls setEnabled only when they differ. Both build that command with runCommand, so what is
 * compared is what would be written. Each call opens the key anew, and its UniqueKey closes it on
 * return or throw.
 */
#include "win32/startup_service.h"

#include <stdexcept>
#include <string>

#include "win32/executable_path.h"
#include "win32/registry_text.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

[[noreturn]] void throwRegistryError(const char* step, LSTATUS result) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(result) + ")");
}

// Opens the key but does not create it, so a missing Run key throws here, even for a delete.
UniqueKey openRunKey(HKEY root) {
    HKEY opened = nullptr;
    const LSTATUS result =
        ::RegOpenKeyExW(root, StartupService::kRunKey, 0, KEY_SET_VALUE, &opened);
    if (result != ERROR_SUCCESS) throwRegistryError("Cannot open Run key", result);
    return UniqueKey(opened);
}

// With startHidden, C:\My Apps\a.exe becomes "C:\My Apps\a.exe" --tray, the quotes around the path
// only.
std::wstring runCommand(const Path& executable, bool startHidden) {
    // Quoted, so that a path with spaces is not split into a program and its arguments.
    std::wstring command = L"\"" + executable.native() + L"\"";
    if (startHidden) command += std::wstring(L" ") + StartupService::kStartHiddenArgument;
    return command;
}

}  // namespace

StartupService::StartupService(HKEY root, Path executable, DeleteValue deleteValue)
    : _root(root), _executablePath(std::move(executable)), _deleteValue(deleteValue) {}

void StartupService::setEnabled(bool enabled, bool startHidden) {
    const UniqueKey key = openRunKey(_root);
    if (!enabled) {
        const LSTATUS result = _deleteValue(key.get(), kValueName);
        // A value that is not there is as good as deleted. Any other refusal leaves Windows
        // starting Lumivo, so it must not pass for "off".
        if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            throwRegistryError("Cannot delete Run value", result);
        }
        return;
    }
    const std::wstring data = runCommand(_executable(), startHidden);
    // The registry counts bytes, not characters: 10 characters make (10 + 1) * 2 = 22.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));  // with the NUL
    const LSTATUS result = ::RegSetValueExW(key.get(), kValueName, 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    if (result != ERROR_SUCCESS) throwRegistryError("Cannot set Run value", result);
}

void StartupService::bringInLine(bool enabled, bool startHidden) {
    const std::optional<std::wstring> wanted =
        enabled ? std::optional(runCommand(_executable(), startHidden)) : std::nullopt;
    if (!_holds(wanted)) setEnabled(enabled, startHidden);
}

bool StartupService::_holds(const std::optional<std::wstring>& wanted) const {
    HKEY opened = nullptr;
    const LSTATUS opening = ::RegOpenKeyExW(_root, kRunKey, 0, KEY_QUERY_VALUE, &opened);
    // Without the key there is no value either, which matches only when none is wanted.
    if (opening == ERROR_FILE_NOT_FOUND) return !wanted;
    // Answering false sends bringInLine on to setEnabled, which throws if the key cannot be opened
    // for writing either.
    if (opening != ERROR_SUCCESS) return false;
    const UniqueKey key(opened);
    std::wstring value;
    const LSTATUS reading = readRegistryText(key.get(), kValueName, value);
    if (reading == ERROR_FILE_NOT_FOUND) return !wanted;
    return reading == ERROR_SUCCESS && wanted && value == *wanted;
}

Path StartupService::_executable() const {
    return _executablePath ? *_executablePath : executablePath();
}

}  // namespace lumivo::win32
