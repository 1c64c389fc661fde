#pragma once

#include <windows.h>

#include "core/ports/file_dialog.h"

namespace lumivo::win32 {

// The common open-file dialog (GetOpenFileNameW), modal over its owner window.
class OpenFileDialog final : public FileDialog {
public:
    explicit OpenFileDialog(HWND owner) : _owner(owner) {}

    // Throws std::runtime_error "Cannot show the file dialog (N)" with the dialog's error code.
    std::optional<Path> chooseFile(const FileTypeFilter& filter) override;

private:
    HWND _owner;
};

// The dialog's filter text: "Audio (*.mp3;*.wav)" NUL "*.mp3;*.wav" NUL NUL.
std::wstring filterText(const FileTypeFilter& filter);

}  // namespace lumivo::win32
