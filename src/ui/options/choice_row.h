#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/options/form_row.h"
#include "ui/widgets/radio_button.h"

namespace lumivo {

// A group of radio buttons, one a line (or in columns, read down each), bound to a setting that
// holds one of a few values: the
// buttons show read(); choosing one (click, Space, an arrow key, a screen reader) calls write()
// with its value and then shows read() again, which is whatever write() managed to keep.
class ChoiceRow final : public FormRow {
public:
    struct Choice {
        int id;
        std::wstring label;
        std::string value;
    };

    // `group` names what is chosen, for screen readers.
    ChoiceRow(HWND parent, std::wstring group, std::vector<Choice> choices,
              std::function<std::string()> read, std::function<void(const std::string&)> write);

    // Lays the buttons after the first out in `count` columns, for a long list of short choices;
    // the first, a choice of another kind, keeps a line of its own.
    void setColumnsAfterFirst(int count) { _columns = count < 1 ? 1 : count; }

    int preferredWidth96(const Painter& painter) const override;
    int height96() const override;
    void place(RECT row96, UINT dpi) override;
    void paint(Painter&) const override {}  // the buttons draw their own labels
    HWND firstControl() const override;

private:
    std::vector<Widget*> controls() const override;
    void _choose(std::size_t index);
    // The arrow keys move the focus and the choice together, wrapping at either end.
    void _step(std::size_t from, bool forwards);
    void _showStored();

    std::vector<Choice> _choices;
    std::function<std::string()> _read;
    std::function<void(const std::string&)> _write;
    // The lines under the first that the columns take.
    int _rowsPerColumn() const;
    std::vector<int> _columnLefts96(RECT row96) const;

    std::vector<std::unique_ptr<RadioButton>> _buttons;
    int _columns = 1;
    // Measured by preferredWidth96(), which the form asks before it places the row.
    mutable std::vector<int> _columnWidths96;
};

}  // namespace lumivo
