#include "core/services/release_files.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/path_text.h"
#include "core/utf8_path.h"

namespace lumivo {

namespace {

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

// A file itself, not a link to one.
bool isRegularFile(const Path& file) {
    std::error_code error;
    return files::isRegularFile(file, error, false);
}

// The files under folder (through links to files, not into linked folders), named from `under`
// with '/' between the parts.
void addFilesIn(const Path& folder, const std::string& under, std::vector<std::string>& names) {
    for (const Path& entry : files::namesIn(folder)) {
        const Path item = folder / entry;
        const std::string name = under + pathText(entry);
        std::error_code error;
        if (files::isDirectory(item, error, false)) {
            addFilesIn(item, name + "/", names);
        } else if (files::isRegularFile(item, error)) {
            names.push_back(name);
        }
    }
}

}  // namespace

std::vector<std::string> releaseFilesIn(const Path& folder) {
    std::vector<std::string> names;
    addFilesIn(folder, "", names);
    std::erase(names, std::string(kReleaseFileListName));
    std::sort(names.begin(), names.end());
    return names;
}

bool installedByMsi(const Path& installDir) {
    std::error_code error;
    return files::isRegularFile(installDir / kMsiInstallMarkerName, error);
}

std::vector<std::string> listedReleaseFiles(const Path& installDir) {
    std::string text;
    try {
        text = readFile(installDir / utf8Path(kReleaseFileListName));
    } catch (const std::exception&) {
        return {};  // no list: an installation made before lists existed
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (isPlainRelativeName(name)) names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

void writeReleaseFileList(const Path& folder, const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + "\n";
    writeFileAtomically(folder / utf8Path(kReleaseFileListName), text);
}

ReleaseRemovals obsoleteReleaseFiles(const Path& installDir,
                                     const std::vector<std::string>& installed,
                                     const std::vector<std::string>& incoming) {
    std::set<std::string> keptFiles;
    std::set<std::string> keptFolders;
    for (const auto& name : incoming) {
        keptFiles.insert(foldedCase(name));
        for (const auto& folder : foldersAbove(name)) keptFolders.insert(foldedCase(folder));
    }

    ReleaseRemovals removals;
    std::set<std::string> seenFiles;
    std::set<std::string> seenFolders;
    for (const auto& name : installed) {
        const std::string folded = foldedCase(name);
        if (keptFiles.count(folded) > 0 || !seenFiles.insert(folded).second) continue;
        if (!isRegularFile(installDir / utf8Path(name))) continue;
        removals.files.push_back(name);
        for (const auto& folder : foldersAbove(name)) {
            const std::string foldedFolder = foldedCase(folder);
            if (keptFolders.count(foldedFolder) == 0 && seenFolders.insert(foldedFolder).second) {
                removals.folders.push_back(folder);
            }
        }
    }
    // A folder is empty only after the folders inside it are gone.
    std::stable_sort(removals.folders.begin(), removals.folders.end(),
                     [](const std::string& a, const std::string& b) {
                         return std::count(a.begin(), a.end(), '/') >
                                std::count(b.begin(), b.end(), '/');
                     });
    return removals;
}

}  // namespace lumivo
