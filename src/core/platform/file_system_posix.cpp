// The file system calls through std::filesystem, whose weight only the Windows executable
// minds. Linked into the core off Windows only.
#include <filesystem>

#include "core/file_system.h"

namespace lumivo::files {

namespace {

namespace fs = std::filesystem;

fs::path native(const Path& path) { return fs::path(path.native()); }

fs::file_status statusOf(const Path& path, std::error_code& error, bool followLinks) {
    const fs::file_status status =
        followLinks ? fs::status(native(path), error) : fs::symlink_status(native(path), error);
    if (status.type() == fs::file_type::not_found) error.clear();
    return status;
}

}  // namespace

bool exists(const Path& path, std::error_code& error) {
    return fs::exists(statusOf(path, error, true));
}

bool exists(const Path& path) { return fs::exists(native(path)); }

bool isRegularFile(const Path& path, std::error_code& error, bool followLinks) {
    return fs::is_regular_file(statusOf(path, error, followLinks));
}

bool isDirectory(const Path& path, std::error_code& error, bool followLinks) {
    return fs::is_directory(statusOf(path, error, followLinks));
}

void createDirectories(const Path& folder, std::error_code& error) {
    fs::create_directories(native(folder), error);
}

void createDirectories(const Path& folder) { fs::create_directories(native(folder)); }

bool remove(const Path& path, std::error_code& error) { return fs::remove(native(path), error); }

void removeAll(const Path& path) { fs::remove_all(native(path)); }

void rename(const Path& from, const Path& to, std::error_code& error) {
    fs::rename(native(from), native(to), error);
}

void rename(const Path& from, const Path& to) { fs::rename(native(from), native(to)); }

bool equivalent(const Path& first, const Path& second) {
    return fs::equivalent(native(first), native(second));
}

Path absolute(const Path& path) { return fs::absolute(native(path)).native(); }

UniqueFile openFile(const Path& file, const char* mode) {
    return UniqueFile(std::fopen(file.c_str(), mode));
}

std::vector<Path> namesIn(const Path& folder) {
    std::vector<Path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(native(folder))) {
        names.emplace_back(entry.path().filename().native());
    }
    return names;
}

}  // namespace lumivo::files
