#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace lumivo {

// How wide a piece of text is drawn, in the unit of the width it must fit in.
using TextWidth = std::function<int(std::wstring_view)>;

// The lines of a paragraph at width: a line feed ("\n" or "\r\n") ends a line, and a line too
// wide breaks after its last word that fits, the spaces at the break dropped. A word wider than
// a whole line is broken between characters. Empty text is one empty line.
std::vector<std::wstring_view> wrapLines(std::wstring_view text, int width,
                                         const TextWidth& widthOf);

}  // namespace lumivo
