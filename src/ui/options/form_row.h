#pragma once

#include <windows.h>

namespace lumivo {

class Painter;

// One row of a form: a label and the control that changes one setting. Rows create their
// controls as children of the form's window when they are made, in reading order.
class FormRow {
public:
    virtual ~FormRow() = default;

    // The width the row would like (label and control side by side) and the height it needs.
    virtual int preferredWidth96(const Painter& painter) const = 0;
    virtual int height96() const = 0;
    virtual void place(RECT row96, UINT dpi) = 0;
    // The row's painted texts, in the place last given.
    virtual void paint(Painter& painter) const = 0;
    // Where Tab enters the row.
    virtual HWND firstControl() const = 0;
};

}  // namespace lumivo
