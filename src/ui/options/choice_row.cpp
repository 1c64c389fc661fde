#include "ui/options/choice_row.h"

#include <algorithm>

#include "ui/options/form_metrics.h"

namespace lumivo {

ChoiceRow::ChoiceRow(HWND parent, std::wstring group, std::vector<Choice> choices,
                     std::function<std::string()> read,
                     std::function<void(const std::string&)> write)
    : _choices(std::move(choices)), _read(std::move(read)), _write(std::move(write)) {
    const std::string stored = _read();
    for (std::size_t i = 0; i < _choices.size(); ++i) {
        const Choice& choice = _choices[i];
        auto button = std::make_unique<RadioButton>(RadioButton::CreateArgs{
            parent, choice.id, choice.label, group, choice.value == stored});
        // The callbacks hold this and an index, so the row must stay at its address while its
        // buttons live.
        button->onChosen = [this, i] { _choose(i); };
        button->onArrow = [this, i](bool forwards) { _step(i, forwards); };
        _buttons.push_back(std::move(button));
    }
}

std::vector<Widget*> ChoiceRow::controls() const {
    std::vector<Widget*> controls;
    for (const auto& button : _buttons) controls.push_back(button.get());
    return controls;
}

int ChoiceRow::preferredWidth96(const Painter& painter) const {
    const int rows = std::max(1, _rowsPerColumn());
    int first = 0;
    _columnWidths96.assign(static_cast<std::size_t>(_columns), 0);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        const int width = _buttons[i]->naturalWidth96(painter);
        if (_columns > 1 && i == 0) {
            first = width;
            continue;
        }
        const std::size_t place = _columns > 1 ? i - 1 : i;
        int& column =
            _columnWidths96[place / static_cast<std::size_t>(rows) % _columnWidths96.size()];
        column = std::max(column, width);
    }
    int columns = (_columns - 1) * form_metrics::kChoiceColumnGap;
    for (const int width : _columnWidths96) columns += width;
    return std::max(first, columns);
}

int ChoiceRow::_rowsPerColumn() const {
    const int count = static_cast<int>(_buttons.size());
    if (_columns == 1) return count;
    return (count - 1 + _columns - 1) / _columns;
}

int ChoiceRow::height96() const {
    const int lines = _rowsPerColumn() + (_columns > 1 && !_buttons.empty() ? 1 : 0);
    return lines * form_metrics::kChoiceHeight + std::max(0, lines - 1) * form_metrics::kChoiceGap;
}

void ChoiceRow::place(RECT row96, UINT dpi) {
    constexpr int kLine = form_metrics::kChoiceHeight + form_metrics::kChoiceGap;
    std::size_t next = 0;
    if (_columns > 1 && !_buttons.empty()) {
        _buttons[next++]->place(
            {row96.left, row96.top, row96.right, row96.top + kLine - form_metrics::kChoiceGap},
            dpi);
        row96.top += kLine;
    }
    const int rows = std::max(1, _rowsPerColumn());
    const std::vector<int> lefts = _columnLefts96(row96);
    for (std::size_t i = 0; next < _buttons.size(); ++i, ++next) {
        const std::size_t column = i / static_cast<std::size_t>(rows);
        const int top = row96.top + static_cast<int>(i % static_cast<std::size_t>(rows)) * kLine;
        const int right = column + 1 < lefts.size()
                              ? lefts[column + 1] - form_metrics::kChoiceColumnGap
                              : static_cast<int>(row96.right);
        _buttons[next]->place({lefts[column], top, right, top + form_metrics::kChoiceHeight}, dpi);
    }
}

// Each column as wide as its longest choice needs, and what the row has over shared out evenly;
// even columns when the widths are not known yet.
std::vector<int> ChoiceRow::_columnLefts96(RECT row96) const {
    const int width = static_cast<int>(row96.right - row96.left);
    const int gaps = (_columns - 1) * form_metrics::kChoiceColumnGap;
    int needed = 0;
    for (const int column : _columnWidths96) needed += column;
    const bool measured =
        _columnWidths96.size() == static_cast<std::size_t>(_columns) && needed > 0;
    const int spare = measured ? std::max(0, width - gaps - needed) / _columns : 0;
    std::vector<int> lefts;
    int left = row96.left;
    for (int column = 0; column < _columns; ++column) {
        lefts.push_back(left);
        const int columnWidth = measured ? _columnWidths96[static_cast<std::size_t>(column)] + spare
                                         : (width - gaps) / _columns;
        left += columnWidth + form_metrics::kChoiceColumnGap;
    }
    return lefts;
}

HWND ChoiceRow::firstControl() const {
    for (const auto& button : _buttons) {
        if (button->checked()) return button->window();
    }
    // A stored value that matches no choice leaves every button unchecked, and the first one then
    // takes the focus.
    return _buttons.empty() ? nullptr : _buttons.front()->window();
}

void ChoiceRow::_choose(std::size_t index) {
    _write(_choices[index].value);
    _showStored();
}

void ChoiceRow::_step(std::size_t from, bool forwards) {
    const std::size_t count = _buttons.size();
    // Adding count before subtracting keeps the unsigned index from wrapping below zero: with
    // three buttons, back from 0 gives (0 + 3 - 1) % 3 = 2.
    const std::size_t to = forwards ? (from + 1) % count : (from + count - 1) % count;
    ::SetFocus(_buttons[to]->window());
    _choose(to);
}

void ChoiceRow::_showStored() {
    const std::string stored = _read();
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        _buttons[i]->setChecked(_choices[i].value == stored);
    }
}

}  // namespace lumivo
