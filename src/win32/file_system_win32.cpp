// The file system calls on the Windows API. Linked into the core on Windows only.
#include <windows.h>

#include <cstring>
#include <string>

#include "core/file_system.h"
#include "win32/unique_handle.h"

namespace lumivo::files {

namespace {

// Reads the thread's last error code, so it has to run before any other Windows call can overwrite
// that code. Asking isMissing() first is harmless, as it only compares numbers.
std::error_code lastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// These codes mean that nothing is there, which callers report as absence with a clear error. Any
// other code, such as access denied, leaves the question open and is passed on as an error.
bool isMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
           code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME ||
           code == ERROR_INVALID_DRIVE;
}

// What path leads to, opened only to read its attributes; null when it cannot be.
HANDLE openForAttributes(const Path& path) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Links are followed
    // because FILE_FLAG_OPEN_REPARSE_POINT is not given.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE, which is not null; the callers test the handle
    // as a boolean.
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// The attributes of what path names, through a link when asked; INVALID_FILE_ATTRIBUTES with
// error clear when nothing is there.
DWORD attributesOf(const Path& path, std::error_code& error, bool followLinks) {
    error.clear();
    // For a link this gives the attributes of the link itself, not of its target.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!isMissing(::GetLastError())) error = lastError();
        return attributes;
    }
    if (!followLinks || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return attributes;
    // A link: what it leads to, which opening the file reaches.
    const win32::UniqueHandle target(openForAttributes(path));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!target || !::GetFileInformationByHandle(target.get(), &information)) {
        // A link whose target is gone counts as nothing there, with error left clear.
        if (!isMissing(::GetLastError())) error = lastError();
        return INVALID_FILE_ATTRIBUTES;
    }
    return information.dwFileAttributes;
}

using UniqueSearch = win32::Unique<HANDLE, &::FindClose>;

BY_HANDLE_FILE_INFORMATION identityOf(const Path& path) {
    const win32::UniqueHandle file(openForAttributes(path));
    if (!file) throwFileError(lastError(), "Cannot open", path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.get(), &information)) {
        throwFileError(lastError(), "Cannot read", path);
    }
    return information;
}

}  // namespace

// False with a clear error means absent; false with error set means that it could not be found
// out.
bool exists(const Path& path, std::error_code& error) {
    return attributesOf(path, error, true) != INVALID_FILE_ATTRIBUTES;
}

bool exists(const Path& path) {
    std::error_code error;
    const bool found = exists(path, error);
    if (error) throwFileError(error, "Cannot look for", path);
    return found;
}

// Without followLinks every reparse point is turned away, whatever it leads to. With it, the
// attributes tested are already the target's.
bool isRegularFile(const Path& path, std::error_code& error, bool followLinks) {
    const DWORD attributes = attributesOf(path, error, followLinks);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) &&
           !(!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

bool isDirectory(const Path& path, std::error_code& error, bool followLinks) {
    const DWORD attributes = attributesOf(path, error, followLinks);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(!followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT));
}

void createDirectories(const Path& folder, std::error_code& error) {
    error.clear();
    // isDirectory() sets error before it is tested here: an existing folder and a failed look both
    // end the call.
    if (folder.empty() || isDirectory(folder, error) || error) return;
    const Path parent = folder.parent_path();
    if (parent != folder && !parent.empty()) {
        createDirectories(parent, error);
        if (error) return;
    }
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = lastError();
    }
}

void createDirectories(const Path& folder) {
    std::error_code error;
    createDirectories(folder, error);
    if (error) throwFileError(error, "Cannot create", folder);
}

// Returns false with a clear error when there was nothing to remove. A link to a folder has the
// directory attribute itself, so RemoveDirectoryW takes the link away and leaves its target. A
// folder that still has entries fails.
bool remove(const Path& path, std::error_code& error) {
    error.clear();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!isMissing(::GetLastError())) error = lastError();
        return false;
    }
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                             ? ::RemoveDirectoryW(path.c_str()) != FALSE
                             : ::DeleteFileW(path.c_str()) != FALSE;
    if (!removed) error = lastError();
    return removed;
}

void removeAll(const Path& path) {
    std::error_code error;
    // A link to a folder goes as a link: what it leads to stays.
    if (isDirectory(path, error, false)) {
        // namesIn() has read the whole list and closed its search before the first entry is
        // removed. The folder must be empty by the time remove() reaches it below.
        for (const Path& name : namesIn(path)) removeAll(path / name);
    }
    // If the kind of path could not be determined, stop before removing it. A path that is simply
    // missing passes both checks without throwing.
    if (error) throwFileError(error, "Cannot remove", path);
    remove(path, error);
    if (error) throwFileError(error, "Cannot remove", path);
}

void rename(const Path& from, const Path& to, std::error_code& error) {
    error.clear();
    // An existing file at the destination is replaced. Without MOVEFILE_COPY_ALLOWED, a move to
    // another volume fails instead of turning into a copy.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) error = lastError();
}

void rename(const Path& from, const Path& to) {
    std::error_code error;
    rename(from, to, error);
    if (error) throwFileError(error, "Cannot rename", from);
}

// Two names are the same file when volume serial number and both halves of the file index agree,
// so links and differing spellings compare equal. Throws if either cannot be opened.
bool equivalent(const Path& first, const Path& second) {
    const BY_HANDLE_FILE_INFORMATION a = identityOf(first);
    const BY_HANDLE_FILE_INFORMATION b = identityOf(second);
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

Path absolute(const Path& path) {
    if (path.empty()) return path;
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) throwFileError(lastError(), "Cannot resolve", path);
        // On success the length excludes the closing zero, so it is below the buffer size;
        // otherwise it is the size needed, zero included. A result of 300 characters first returns
        // 301 against MAX_PATH (260), then 300 against 301, and is trimmed to 300.
        if (length < full.size()) {
            full.resize(length);
            return Path(std::move(full));
        }
        full.resize(length);
    }
}

UniqueFile openFile(const Path& file, const char* mode) {
    // Widens the mode character by character, which suits the ASCII letters of fopen modes.
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return UniqueFile(::_wfopen(file.c_str(), wideMode.c_str()));
}

// Gives bare entry names, without the folder in front; callers join them to it themselves.
std::vector<Path> namesIn(const Path& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE first = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                            FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) throwFileError(lastError(), "Cannot list", folder);
    const UniqueSearch search(first);
    std::vector<Path> names;
    do {
        const std::wstring name = found.cFileName;
        // Left in, these two would send removeAll() back into the same folder and up into its
        // parent.
        if (name != L"." && name != L"..") names.emplace_back(name);
    } while (::FindNextFileW(search.get(), &found));
    // The loop ends on failure as well as at the end of the list; only this code tells a complete
    // list from a partial one.
    if (::GetLastError() != ERROR_NO_MORE_FILES) throwFileError(lastError(), "Cannot list", folder);
    return names;
}

}  // namespace lumivo::files
