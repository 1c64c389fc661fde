#include "ui/text_lines.h"

#include <algorithm>

namespace lumivo {

namespace {

constexpr auto npos = std::wstring_view::npos;

// The end of the first line of text, a line without line feeds: the end of the last word that
// fits, or, when not even the first word fits, of as many of its characters as fit (at least
// one, so that every line takes some text).
std::size_t firstLineEnd(std::wstring_view text, int width, const TextWidth& widthOf) {
    std::size_t fits = 0;
    std::size_t wordStart = text.find_first_not_of(L' ');
    while (wordStart != npos) {
        const std::size_t wordEnd = std::min(text.find(L' ', wordStart), text.size());
        if (widthOf(text.substr(0, wordEnd)) > width) break;
        fits = wordEnd;
        wordStart = text.find_first_not_of(L' ', wordEnd);
    }
    if (fits > 0 || wordStart == npos) return fits;
    std::size_t end = wordStart + 1;
    while (end < text.size() && widthOf(text.substr(0, end + 1)) <= width) ++end;
    return end;
}

void wrapLine(std::wstring_view line, int width, const TextWidth& widthOf,
              std::vector<std::wstring_view>& lines) {
    do {
        const std::size_t end = firstLineEnd(line, width, widthOf);
        lines.push_back(line.substr(0, end));
        line.remove_prefix(end);
        line.remove_prefix(std::min(line.find_first_not_of(L' '), line.size()));
    } while (!line.empty());
}

}  // namespace

std::vector<std::wstring_view> wrapLines(std::wstring_view text, int width,
                                         const TextWidth& widthOf) {
    std::vector<std::wstring_view> lines;
    for (;;) {
        const std::size_t feed = text.find(L'\n');
        std::wstring_view line = text.substr(0, feed);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        wrapLine(line, width, widthOf, lines);
        if (feed == npos) return lines;
        text.remove_prefix(feed + 1);
    }
}

}  // namespace lumivo
