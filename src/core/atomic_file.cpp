#include "atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#include "core/file_system.h"
#include "core/path_text.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lumivo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The C runtime's own calls, so that the flush to disk can reach the file's descriptor.
std::FILE* openFile(const Path& file, bool forWriting) {
    return files::openFile(file, forWriting ? "wb" : "rb");
}

bool flushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

std::error_code lastError() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

[[noreturn]] void fail(std::error_code error, const char* step, const Path& file) {
    throw std::system_error(error, std::string(step) + " \"" + pathText(file) + "\"");
}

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
    UniqueFile in(openFile(file, false));
    if (!in) fail(lastError(), "Cannot open", file);

    std::string content;
    char buffer[16384];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        content.append(buffer, count);
    }
    if (std::ferror(in.get())) fail(lastError(), "Cannot read", file);
    return content;
}

void writeFileAtomically(const Path& file, std::string_view content) {
    const Path temporary = temporaryNameFor(file);
    errno = 0;
    UniqueFile out(openFile(temporary, true));
    if (!out) fail(lastError(), "Cannot write", file);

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
        fail(error, "Cannot write", file);
    }
}

}  // namespace lumivo
