#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lumivo {

class Painter;
class Widget;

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

    // Where a locked row's note shows: in a small line under its label, or only where its
    // dialog says it once for all of its rows.
    enum class NoteLine { underLabel, elsewhere };

    // An organisation's policy decides the row's setting: its controls are disabled and carry
    // `note` as their description for screen readers, and `line` says where the eye reads it. A
    // blank note gives the row back to the user.
    void setManagedNote(const std::wstring& note, NoteLine line = NoteLine::underLabel);
    bool isManaged() const { return !_managedNote.empty(); }
    // What the setting means, in the small line under the label and as the controls'
    // description, wherever no managed note takes its place.
    void setHint(const std::wstring& hint);

protected:
    // The controls the row is made of.
    virtual std::vector<Widget*> controls() const = 0;
    // The row's label in `area`, moved up over the managed line when there is one.
    void paintLabel(Painter& painter, RECT area, const std::wstring& label) const;

private:
    void _describeControls();

    std::wstring _managedNote;
    NoteLine _noteLine = NoteLine::underLabel;
    std::wstring _hint;
};

}  // namespace lumivo
