// Stands in for a program planted beside Lumivo under the name of one that Lumivo starts
// (taskkill.exe, powershell.exe): it only notes that it ran, in "<its own path>.ran", and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

int wmain() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    std::ofstream(std::filesystem::path(self + L".ran")) << "ran";
    return 0;
}
