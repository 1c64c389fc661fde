#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/dialogs/dialog_content.h"
#include "ui/options/form_row.h"

namespace lumivo {

// A captioned group of rows.
struct FormSection {
    std::wstring caption;
    std::vector<std::unique_ptr<FormRow>> rows;
};

// Sections of rows stacked from the top of a dialog's content area, each under its caption;
// Tab walks the rows in the order given. A new kind of setting is a new FormRow, a new group of
// settings a new section: the form itself stays as it is.
class OptionsForm final : public DialogContent {
public:
    explicit OptionsForm(std::vector<FormSection> sections);

    // A small line at the right of the first caption that speaks for every row, such as who
    // decides them; blank: none.
    void setNote(std::wstring note) { _note = std::move(note); }

    int preferredWidth96(const Painter& painter) const override;
    int height96(int width96, const Painter& painter) const override;
    void place(RECT area96, UINT dpi) override;
    void paint(Painter& painter) const override;
    // The first control of the first row the user decides; none when every row is locked.
    HWND firstControl() const override;

private:
    // Stacks the captions and rows from the top of area96, handing each its place; returns the
    // height they take.
    int _stack(RECT area96, const std::function<void(RECT)>& onCaption,
               const std::function<void(FormRow&, RECT)>& onRow) const;

    std::vector<FormSection> _sections;
    std::wstring _note;
    std::vector<RECT> _captions;  // where each section's caption was placed
};

}  // namespace lumivo
