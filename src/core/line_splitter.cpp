/*
 * Cuts lines byte by byte, keeping the unfinished line and the last CR between calls, so a line or
 * a CR LF may be split across two pieces. finish belongs after the last feed.
 */
#include "core/line_splitter.h"

namespace lumivo {

void LineSplitter::feed(std::string_view bytes, const LineHandler& onLine) {
    for (const char c : bytes) {
        const bool lfOfCrLf = c == '\n' && _afterCr;
        _afterCr = c == '\r';
        if (lfOfCrLf) continue;
        if (c == '\n' || c == '\r') {
            const std::string line = std::move(_pending);
            _pending.clear();
            onLine(line);
        } else {
            _pending += c;
        }
    }
}

void LineSplitter::finish(const LineHandler& onLine) {
    _afterCr = false;
    if (_pending.empty()) return;
    const std::string line = std::move(_pending);
    _pending.clear();
    onLine(line);
}

}  // namespace lumivo
