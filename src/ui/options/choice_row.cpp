/*
 * Builds one radio button for each choice and keeps the checked one in step with the stored
 * setting. A click and an arrow key both end in _choose(), which writes the value and then reads
 * the setting back to set all the buttons. A refused write therefore leaves the old choice
 * checked. Choice i and button i belong together, so the two vectors must keep the same length and
 * order.
 */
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
    int widest = 0;
    for (const auto& button : _buttons) widest = std::max(widest, button->naturalWidth96(painter));
    return widest;
}

int ChoiceRow::height96() const {
    const int count = static_cast<int>(_buttons.size());
    // Gaps lie between buttons: three choices take 3 * 24 + 2 * 2 = 76, and none take 0.
    return count * form_metrics::kChoiceHeight + std::max(0, count - 1) * form_metrics::kChoiceGap;
}

void ChoiceRow::place(RECT row96, UINT dpi) {
    int top = row96.top;
    for (const auto& button : _buttons) {
        button->place({row96.left, top, row96.right, top + form_metrics::kChoiceHeight}, dpi);
        top += form_metrics::kChoiceHeight + form_metrics::kChoiceGap;
    }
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
