#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/path.h"
#include "core/path_text.h"

// The file system calls the program makes, on the platform's own API. The overloads without an
// error_code throw std::system_error naming the path.
namespace lumivo::files {

// Whether anything is at path; false with error set when that cannot be told.
bool exists(const Path& path, std::error_code& error);
bool exists(const Path& path);

// Whether path is a regular file or a folder; through links when asked (a link to a file
// counts as the file).
bool isRegularFile(const Path& path, std::error_code& error, bool followLinks = true);
bool isDirectory(const Path& path, std::error_code& error, bool followLinks = true);

// The folder and the folders above it that are missing; nothing when it is there already.
void createDirectories(const Path& folder, std::error_code& error);
void createDirectories(const Path& folder);

// Removes a file or an empty folder; true when it was there.
bool remove(const Path& path, std::error_code& error);
// Removes path and everything inside it; nothing when it is not there.
void removeAll(const Path& path);

// Moves from to to, replacing a file that is there.
void rename(const Path& from, const Path& to, std::error_code& error);
void rename(const Path& from, const Path& to);

// Whether both name the same file (through links, other spellings and hard links); both must
// exist.
bool equivalent(const Path& first, const Path& second);

// path made absolute against the working folder, as the system would resolve it.
Path absolute(const Path& path);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The file opened by the C runtime, mode as for fopen ("rb", "wb"); null with errno set when it
// cannot be.
UniqueFile openFile(const Path& file, const char* mode);

// What the file calls throw: the step and the file in the message ("Cannot write \"C:\...\"").
[[noreturn]] inline void throwFileError(std::error_code error, const char* step, const Path& file) {
    throw std::system_error(error, std::string(step) + " \"" + pathText(file) + "\"");
}

// The names of what the folder holds, without "." and "..". Throws when it cannot be read.
std::vector<Path> namesIn(const Path& folder);

}  // namespace lumivo::files
