#pragma once

#include <windows.h>

namespace lumivo {

class Painter;

// Controls of a dialog's own between its body and its actions, such as a form of switches. The
// content creates its controls as children of the dialog's window (before the actions, so that
// Tab reaches them first) and paints its texts on the dialog's card. Sizes and places are in
// the owner's 96-DPI coordinates, like the rest of the dialog's layout.
class DialogContent {
public:
    virtual ~DialogContent() = default;

    // The width the content would like, and the height it needs at `width96`.
    virtual int preferredWidth96(const Painter& painter) const = 0;
    virtual int height96(int width96, const Painter& painter) const = 0;
    virtual void place(RECT area96, UINT dpi) = 0;
    // Its painted parts (captions, labels) on the card, in the area last placed.
    virtual void paint(Painter& painter) const = 0;
    // Where the keyboard goes when the dialog opens or gets the focus back.
    virtual HWND firstControl() const = 0;
};

}  // namespace lumivo
