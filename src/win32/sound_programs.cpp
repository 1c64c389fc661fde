#include "win32/sound_programs.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/path_text.h"

namespace lumivo::win32 {

namespace {

std::filesystem::path systemFolder() {
    const UINT size = ::GetSystemDirectoryW(nullptr, 0);
    std::wstring folder(size, L'\0');
    const UINT length = size == 0 ? 0 : ::GetSystemDirectoryW(folder.data(), size);
    if (length == 0 || length >= size) {
        throw std::runtime_error("Cannot find the system folder (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    folder.resize(length);
    return folder;
}

}  // namespace

SoundPrograms soundPrograms() {
    const std::filesystem::path system = systemFolder();
    return {pathText(system / L"WindowsPowerShell" / L"v1.0" / L"powershell.exe"),
            pathText(system / L"taskkill.exe")};
}

}  // namespace lumivo::win32
