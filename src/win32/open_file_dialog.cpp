#include "win32/open_file_dialog.h"

#include <commdlg.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win32/common_controls_look.h"
#include "win32/system_library.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

// Room for the longest path Windows can name.
constexpr DWORD kPathCapacity = 32768;

// The common dialogs are loaded when the user first picks a file: they bring the printing and
// shell-browsing libraries with them, which the program would otherwise carry from its start.
struct CommonDialogApi {
    SystemLibrary library{"comdlg32.dll"};
    decltype(&::GetOpenFileNameW) getOpenFileName = library.find("GetOpenFileNameW");
    decltype(&::CommDlgExtendedError) extendedError = library.find("CommDlgExtendedError");
};

const CommonDialogApi& commonDialogs() {
    static const CommonDialogApi api;
    return api;
}

}  // namespace

std::wstring filterText(const FileTypeFilter& filter) {
    std::wstring patterns;
    for (const std::string& extension : filter.extensions) {
        if (!patterns.empty()) patterns += L';';
        patterns += L"*." + widen(extension);
    }
    std::wstring text = widen(filter.description) + L" (" + patterns + L")";
    text += L'\0';
    text += patterns;
    text += L'\0';
    text += L'\0';
    return text;
}

std::optional<Path> OpenFileDialog::chooseFile(const FileTypeFilter& filter) {
    const std::wstring filters = filterText(filter);
    std::vector<wchar_t> file(kPathCapacity, L'\0');
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = _owner;
    request.lpstrFilter = filters.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = kPathCapacity;
    // The program's working folder stays where it was, whatever folder the user browsed to.
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                    OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    const CommonControlsLook look;
    const CommonDialogApi& dialogs = commonDialogs();
    if (dialogs.getOpenFileName(&request)) return Path(file.data());
    const DWORD error = dialogs.extendedError();
    if (error == 0) return std::nullopt;  // cancelled
    throw std::runtime_error("Cannot show the file dialog (" + std::to_string(error) + ")");
}

}  // namespace lumivo::win32
