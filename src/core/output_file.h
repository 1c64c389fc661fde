#pragma once

#include <cstdio>
#include <string_view>

#include "core/path.h"

namespace lumivo {

// A file written from its start, replacing what it held, in pieces. Failures throw
// std::system_error naming the file. Destroying an open file closes it without a report.
class OutputFile {
public:
    explicit OutputFile(const Path& file);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    void write(std::string_view bytes);
    // Flushes what is buffered and closes the file; a failure here means data was lost.
    void close();

private:
    Path _file;
    std::FILE* _stream = nullptr;
};

// The whole file replaced by `bytes` (not atomically).
void writeWholeFile(const Path& file, std::string_view bytes);

}  // namespace lumivo
