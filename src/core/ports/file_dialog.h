#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/path.h"

namespace lumivo {

// Which files an open dialog offers: one entry of its type list.
struct FileTypeFilter {
    std::string description;              // UTF-8, e.g. "Audio"
    std::vector<std::string> extensions;  // without the point, e.g. "mp3"
};

// The platform's open-file dialog for one existing file.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // Shows the dialog with the platform's default title and starting folder and waits until the
    // user closes it. Yields the chosen file, or none when the dialog was cancelled. The file is
    // not opened. Throws when the dialog cannot be shown.
    virtual std::optional<Path> chooseFile(const FileTypeFilter& filter) = 0;
};

}  // namespace lumivo
