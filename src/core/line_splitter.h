#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lumivo {

// Cuts a byte stream that arrives in pieces into lines ended by LF, CR LF or a lone CR.
class LineSplitter {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    // Hands every line completed by `bytes` to onLine, without its line break.
    void feed(std::string_view bytes, const LineHandler& onLine);
    // At the end of the stream: an unfinished last line counts as a line.
    void finish(const LineHandler& onLine);

private:
    std::string _pending;
    bool _afterCr = false;  // an LF right after a CR ends no second line
};

}  // namespace lumivo
