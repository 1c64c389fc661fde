/*
 * Works out which files and folders of an installed release are no longer part of an incoming one.
 * The names found in a release folder are written to a list, one per line; that list is later read
 * back from the installation and compared with the incoming names. Names are UTF-8 paths relative
 * to the root with forward slashes, and they are compared without regard to ASCII case. The
 * comparison itself deletes nothing and only returns names.
 */
#include "core/services/release_files.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/atomic_file.h"
#include "core/path_text.h"

namespace lumivo {

namespace {

// The detour through u8string makes the bytes count as UTF-8; on Windows a path made from plain
// chars would be read in the system's code page.
std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Bytes of multi-byte UTF-8 characters all lie above 0x7F, so they pass unchanged.
std::string foldedCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// A name that stays inside the installation folder and that a Windows file can have.
bool isPlainRelativeName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    while (true) {
        // Without a further slash the part runs to the end of the name. "/a", "a/" and "a//b" each
        // yield an empty part and are refused, which also rules out absolute paths.
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            // Refusing the colon and the backslash keeps out drive letters and Windows' other
            // separator. The byte is unsigned so that UTF-8 bytes above 0x7F do not compare as
            // negative control characters.
            if (byte < 0x20 || byte == 0x7F ||
                std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos) {
                return false;
            }
        }
        if (end == name.size()) return true;
        start = end + 1;
    }
}

// Every folder that holds the named file, innermost first, relative to the same root.
std::vector<std::string> foldersAbove(std::string_view name) {
    std::vector<std::string> folders;
    // "a/b/c.txt" gives "a/b", then "a". The test for slash > 0 keeps slash - 1 from wrapping
    // around.
    for (auto slash = name.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = name.rfind('/', slash - 1)) {
        folders.emplace_back(name.substr(0, slash));
    }
    return folders;
}

bool isRegularFile(const std::filesystem::path& file) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a file is not regular here. A missing
    // file gives false instead of an exception.
    return std::filesystem::symlink_status(file, error).type() ==
           std::filesystem::file_type::regular;
}

}  // namespace

std::vector<std::string> releaseFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        const std::u8string relative = item.path().lexically_relative(folder).generic_u8string();
        std::string name(relative.begin(), relative.end());
        if (name != kReleaseFileListName) names.push_back(std::move(name));
    }
    // Directory iteration has no fixed order; sorting makes equal folders give equal lists.
    std::sort(names.begin(), names.end());
    return names;
}

bool installedByMsi(const std::filesystem::path& installDir) {
    std::error_code error;
    return std::filesystem::is_regular_file(installDir / kMsiInstallMarkerName, error);
}

std::vector<std::string> listedReleaseFiles(const std::filesystem::path& installDir) {
    std::string text;
    try {
        text = readFile(installDir / pathFromUtf8(kReleaseFileListName));
    } catch (const std::exception&) {
        return {};  // no list: an installation made before lists existed
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        // A refused line is skipped by itself and the rest of the list still counts.
        if (isPlainRelativeName(name)) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

void writeReleaseFileList(const std::filesystem::path& folder,
                          const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + "\n";
    writeFileAtomically(folder / pathFromUtf8(kReleaseFileListName), text);
}

ReleaseRemovals obsoleteReleaseFiles(const std::filesystem::path& installDir,
                                     const std::vector<std::string>& installed,
                                     const std::vector<std::string>& incoming) {
    std::set<std::string> keptFiles;
    std::set<std::string> keptFolders;
    for (const auto& name : incoming) {
        // Where the file system ignores case, "App.dll" and "app.dll" are one file; without
        // folding, the incoming file would be listed for removal under its old spelling.
        keptFiles.insert(foldedCase(name));
        for (const auto& folder : foldersAbove(name)) keptFolders.insert(foldedCase(folder));
    }

    ReleaseRemovals removals;
    std::set<std::string> seenFiles;
    std::set<std::string> seenFolders;
    for (const auto& name : installed) {
        const std::string folded = foldedCase(name);
        // Names that differ only in ASCII case are reported once, in the spelling that came first.
        if (keptFiles.count(folded) > 0 || !seenFiles.insert(folded).second) continue;
        if (!isRegularFile(installDir / pathFromUtf8(name))) continue;
        removals.files.push_back(name);
        for (const auto& folder : foldersAbove(name)) {
            const std::string foldedFolder = foldedCase(folder);
            // A folder stays if an incoming file lies anywhere below it. One listed here may still
            // hold files that no list names, as its contents are not looked at.
            if (keptFolders.count(foldedFolder) == 0 && seenFolders.insert(foldedFolder).second) {
                removals.folders.push_back(folder);
            }
        }
    }
    // A folder is empty only after the folders inside it are gone.
    std::stable_sort(removals.folders.begin(), removals.folders.end(),
                     [](const std::string& a, const std::string& b) {
                         // More slashes mean deeper: "a/b/c" with two comes before "a/b" with one.
                         return std::count(a.begin(), a.end(), '/') >
                                std::count(b.begin(), b.end(), '/');
                     });
    return removals;
}

}  // namespace lumivo
