#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/drawn_text.h"

namespace lumivo::testing {

// A text that may be cut short by design, and why: what the user typed or the system named.
struct ExpectedCut {
    std::wstring_view text;
    std::string_view reason;
};

// Paints a window and everything in it as Windows would print it, listening to each text the
// painter draws, and tells of the texts that are cut off (wider or taller than their place),
// that overlap another, or that reach out of the window they are drawn in. Listens from
// construction to destruction, so only one lives at a time.
class TextLayoutCheck {
public:
    explicit TextLayoutCheck(std::vector<ExpectedCut> expectedCuts);
    ~TextLayoutCheck();
    TextLayoutCheck(const TextLayoutCheck&) = delete;
    TextLayoutCheck& operator=(const TextLayoutCheck&) = delete;

    // One line per fault of the texts in `surface` and its visible descendants, each naming the
    // text and by how many device pixels it misses; empty when all fit.
    std::vector<std::string> faultsIn(HWND surface);

private:
    // A text that the painter drew, in screen pixels.
    struct Placed {
        std::wstring text;
        RECT room;    // where it had to fit
        RECT ink;     // what it covers: its extent placed as the painter places it, cut to room
        RECT window;  // the client area of the window it was drawn in
        SIZE extent;
        bool wrapped;
        bool ellipsis;
    };
    void _paint(HWND window);
    void _hear(const DrawnText& drawn);
    std::string _cutFault(const Placed& placed) const;
    bool _cutByDesign(const Placed& placed) const;
    void _addFaultsOf(std::size_t i, std::vector<std::string>& faults) const;

    std::vector<ExpectedCut> _expectedCuts;
    HWND _painting = nullptr;
    std::vector<Placed> _placed;
};

}  // namespace lumivo::testing
