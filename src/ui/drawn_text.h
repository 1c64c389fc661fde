#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "ui/painter.h"

namespace lumivo {

// One text as the painter draws it, for the layout check: where it was asked to fit, in the DC's
// device pixels, and the room it takes in the very font it was drawn with.
struct DrawnText {
    RECT rect;
    std::wstring_view text;
    // One line: its width and the font's height. A paragraph: its widest line, and its lines
    // times their spacing.
    SIZE extent;
    TextAlign align;  // a paragraph's lines start at the left
    bool wrapped;     // a paragraph, which may take as many lines as fit
    bool ellipsis;    // the painter was allowed to end it in "..."
};

// Told of every text any Painter draws on this process's UI thread; empty: nobody is. Only the
// layout check listens: the program itself never sets one.
using DrawnTextObserver = std::function<void(const DrawnText&)>;
void observeDrawnTexts(DrawnTextObserver observer);
// Whether anyone listens, so a painter spends nothing on measuring for no one.
bool drawnTextsObserved();
void reportDrawnText(const DrawnText& drawn);

}  // namespace lumivo
