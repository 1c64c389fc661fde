// Unpacking the verified package into the staging folder.
#include <algorithm>
#include <cctype>

#include "core/file_system.h"
#include "core/i18n/translation.h"
#include "core/output_file.h"
#include "core/services/release_files.h"
#include "core/services/update_applier.h"
#include "core/utf8_path.h"
#include "core/zip_reader.h"

namespace lumivo {

namespace {

std::string withSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Names compared as Windows compares them, ignoring ASCII case.
bool inPolicyTemplates(const std::string& name) {
    const std::string_view folder = kPolicyTemplatesFolder;
    if (name.size() <= folder.size() || name[folder.size()] != '/') return false;
    return std::equal(folder.begin(), folder.end(), name.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// Where a file entry goes below the staging folder, or none when it is skipped: an empty name,
// ".." anywhere in it, a leading slash, or a colon anywhere. A colon is a drive ("C:x") at the
// start and a stream or, on some file systems, a name that path joining reads as a drive
// further on: none of these belongs in a release, and none may steer a write or a later clean-up
// of the work folder elsewhere. Every file therefore lands inside the staging folder. The
// administrators' policy templates are skipped too: they do not belong in an installation.
std::optional<Path> stagedPath(const std::string& entryName,
                               const std::optional<std::string>& root) {
    std::string name = withSlashes(entryName);
    if (root && name.starts_with(*root + "/")) name.erase(0, root->size() + 1);
    if (name.empty()) return std::nullopt;
    if (name.find("..") != std::string::npos) return std::nullopt;
    if (name.front() == '/' || name.find(':') != std::string::npos) return std::nullopt;
    if (inPolicyTemplates(name)) return std::nullopt;
    return utf8Path(name);
}

}  // namespace

UpdateApplyResult UpdateApplier::_stage(const ZipArchive& archive) const {
    const auto& entries = archive.entries();
    if (std::none_of(entries.begin(), entries.end(),
                     [](const ZipEntry& e) { return !e.isFolder(); })) {
        return {false, tr("Update package is empty.")};
    }
    const std::optional<std::string> root = _singleRootPrefix(archive);
    const Path staging = _stagingDir();
    for (const ZipEntry& entry : entries) {
        if (entry.isFolder()) continue;  // folders come into being as parents of files
        const auto name = stagedPath(entry.name, root);
        if (!name) continue;
        const Path file = staging / *name;
        files::createDirectories(file.parent_path());
        writeWholeFile(file, archive.contents(entry));
    }
    std::error_code error;
    if (files::isRegularFile(staging / "Lumivo.exe", error)) {
        return {true, tr("Update ready to install.")};
    }
    return {false, tr("Update package missing Lumivo.exe. Zip should contain Release folder "
                      "contents at root.")};
}

// The one top folder that holds every file entry, or none. A single file at the top counts as
// its own top folder; it then strips nothing, since no name continues it with a slash.
std::optional<std::string> UpdateApplier::_singleRootPrefix(const ZipArchive& archive) {
    std::optional<std::string> root;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.isFolder()) continue;
        const std::string name = withSlashes(entry.name);
        if (!root) {
            root = name.substr(0, name.find('/'));
            if (root->empty()) return std::nullopt;
        } else if (name != *root && !name.starts_with(*root + "/")) {
            return std::nullopt;
        }
    }
    return root;
}

}  // namespace lumivo
