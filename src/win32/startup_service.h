#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/path.h"
#include "core/ports/run_value.h"

namespace lumivo::win32 {

// Start with Windows: the string value "Lumivo" under the user's Run key holds the quoted path
// of the executable, followed by " --tray" when Lumivo is to start hidden in the tray. The
// switch on the page shows the setting, never what the value holds.
class StartupService : public RunValue {
public:
    static constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const wchar_t* kValueName = L"Lumivo";
    static constexpr const wchar_t* kStartHiddenArgument = L"--tray";

    using DeleteValue = decltype(&::RegDeleteValueW);

    // The running executable, under HKEY_CURRENT_USER.
    StartupService() = default;
    // Another root whose own Run key is used, and another executable (tests). `deleteValue` is
    // the registry's entry point; tests wrap it to act as a registry that refuses the delete.
    StartupService(HKEY root, Path executable, DeleteValue deleteValue = &::RegDeleteValueW);

    // true writes the value (again, if it exists) with the command for startHidden, false deletes
    // it; a missing value is no error. Throws std::runtime_error "Cannot open Run key (N)",
    // "Cannot set Run value (N)" or "Cannot delete Run value (N)" with the registry's result
    // code; nothing is changed then.
    void setEnabled(bool enabled, bool startHidden = false) override;
    // The same, but leaves a value that already is what setEnabled would make it untouched, so
    // that a start does not write the Run key each time. Throws as setEnabled does.
    void bringInLine(bool enabled, bool startHidden) override;

private:
    Path _executable() const;
    // Whether the value is `wanted` (none: not there); false when it cannot be read.
    bool _holds(const std::optional<std::wstring>& wanted) const;

    HKEY _root = HKEY_CURRENT_USER;
    std::optional<Path> _executablePath;  // none: the running executable
    DeleteValue _deleteValue = &::RegDeleteValueW;
};

}  // namespace lumivo::win32
