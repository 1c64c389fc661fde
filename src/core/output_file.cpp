#include "core/output_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/file_system.h"

namespace lumivo {

namespace {

[[noreturn]] void fail(const char* step, const Path& file) {
    files::throwFileError({errno != 0 ? errno : EIO, std::generic_category()}, step, file);
}

}  // namespace

OutputFile::OutputFile(const Path& file) : _file(file) {
    errno = 0;
    _stream = files::openFile(file, "wb").release();
    if (_stream == nullptr) fail("Cannot write", _file);
}

OutputFile::~OutputFile() {
    if (_stream != nullptr) std::fclose(_stream);
}

void OutputFile::write(std::string_view bytes) {
    if (_stream == nullptr) fail("Cannot write to the closed file", _file);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), _stream) != bytes.size()) {
        fail("Cannot write", _file);
    }
}

void OutputFile::close() {
    if (_stream == nullptr) return;
    errno = 0;
    // The pointer is cleared before the result is checked, so the destructor cannot close the
    // stream again after fail throws.
    if (std::fclose(std::exchange(_stream, nullptr)) != 0) fail("Cannot write", _file);
}

void writeWholeFile(const Path& file, std::string_view bytes) {
    OutputFile out(file);
    out.write(bytes);
    out.close();
}

}  // namespace lumivo
