#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lumivo {

namespace {

// Files are opened through the C runtime, so that the flush to disk can reach the descriptor.
bool flushToDisk(std::FILE* f) {
    // This only empties the C library's buffer into the system; the call below asks the system to
    // put the data on the disk.
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// EIO stands in when a call failed without setting errno: a zero code would count as success and
// let the rename go ahead.
std::error_code lastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// A name beside the target that no other writer picks: two instances of the program never
// share a temporary file.
Path temporaryNameFor(const Path& file) {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    std::string suffix = ".tmp-";
    auto bits = generator();
    for (int i = 0; i < 12; ++i, bits >>= 4) suffix += kHex[bits & 0xF];
    Path temporary = file;
    temporary += suffix;
    return temporary;
}

}  // namespace

std::string readFile(const Path& file) {
    errno = 0;
    files::UniqueFile in(files::openFile(file, "rb"));
    if (!in) files::throwFileError(lastError(), "Cannot open", file);

    std::string content;
    char buffer[16384];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        content.append(buffer, count);
    }
    if (std::ferror(in.get())) files::throwFileError(lastError(), "Cannot read", file);
    return content;
}

void writeFileAtomically(const Path& file, std::string_view content) {
    const Path temporary = temporaryNameFor(file);
    errno = 0;
    files::UniqueFile out(files::openFile(temporary, "wb"));
    if (!out) files::throwFileError(lastError(), "Cannot write", file);

    std::error_code error;
    errno = 0;
    const bool written =
        std::fwrite(content.data(), 1, content.size(), out.get()) == content.size();
    if (!written || !flushToDisk(out.get())) error = lastError();
    errno = 0;
    if (std::fclose(out.release()) != 0 && !error) error = lastError();

    // On Windows this is MoveFileExW with MOVEFILE_REPLACE_EXISTING: the old file is replaced.
    if (!error) files::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        files::remove(temporary, ignored);
        files::throwFileError(error, "Cannot write", file);
    }
}

}  // namespace lumivo
