#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/path.h"

namespace lumivo {

// The files that a release of Lumivo put into its installation folder. The list is written into
// every staged release, so the installer copies it into the installation folder with the
// release; the next update then removes only files of that list, never anything else that shares
// the folder (Lumivo.exe may well sit in Downloads). Names are relative, '/'-separated UTF-8, one
// per line.
constexpr std::string_view kReleaseFileListName = "lumivo-release-files.txt";

// The release ZIP's folder of Group Policy templates: they are for administrators, who copy them
// into their policy store, so an update never stages them into the installation folder.
constexpr std::string_view kPolicyTemplatesFolder = "policies";

// Installed beside Lumivo.exe by Lumivo's MSIs and never by the ZIP: Windows Installer owns a copy
// whose folder holds it (its records, and for the machine a folder the user may not write), so
// that copy is updated by a newer MSI, never in place.
constexpr std::string_view kMsiInstallMarkerName = "lumivo-msi-install.txt";

// Whether one of Lumivo's MSIs installed the Lumivo in `installDir`: one look at the folder.
bool installedByMsi(const Path& installDir);

// What the installer removes from the installation folder before it copies the new release.
struct ReleaseRemovals {
    std::vector<std::string> files;    // '/'-separated, relative to the installation folder
    std::vector<std::string> folders;  // emptied by the removals; deepest first

    bool operator==(const ReleaseRemovals&) const = default;
};

// The regular files below `folder`, as sorted relative names; the list itself is left out.
// Throws std::system_error when the folder cannot be read.
std::vector<std::string> releaseFilesIn(const Path& folder);

// The names in the list of the release installed in `installDir`, or none when it has no list
// or the list cannot be read. Names that could reach outside the folder, or that no Windows file
// can have (wildcards, colons, control characters), are dropped.
std::vector<std::string> listedReleaseFiles(const Path& installDir);

// Writes the list of `names` into `folder`, replacing an earlier one. Throws std::system_error.
void writeReleaseFileList(const Path& folder, const std::vector<std::string>& names);

// The listed files of the installed release that the new one lacks (names compared ignoring ASCII
// case, as Windows does) and that are still regular files, with the folders that held them
// unless the new release needs those folders too.
ReleaseRemovals obsoleteReleaseFiles(const Path& installDir,
                                     const std::vector<std::string>& installed,
                                     const std::vector<std::string>& incoming);

}  // namespace lumivo
