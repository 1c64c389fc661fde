/*
 * Stacks captioned sections of rows from top to bottom and passes painting and focus on to the
 * rows. One walk, _stack(), serves both measuring and placing, so the height asked for and the
 * space used cannot drift apart. place() must come before paint(), which draws at the caption
 * bounds recorded there.
 */
#include "ui/options/options_form.h"

#include <algorithm>

#include "ui/options/form_metrics.h"
#include "ui/painter.h"

namespace lumivo {

namespace metrics = form_metrics;

OptionsForm::OptionsForm(std::vector<FormSection> sections) : _sections(std::move(sections)) {}

int OptionsForm::preferredWidth96(const Painter& painter) const {
    int widest = 0;
    // The form's note shares the first caption's line, so that line must hold both texts and a gap
    // between them.
    if (!_note.empty() && !_sections.empty()) {
        widest = static_cast<int>(
            painter.measure96(_sections.front().caption, metrics::kCaption).cx +
            metrics::kLabelGap + painter.measure96(_note, metrics::kManagedNote).cx);
    }
    for (const FormSection& section : _sections) {
        widest = std::max<int>(widest, painter.measure96(section.caption, metrics::kCaption).cx);
        for (const auto& row : section.rows) {
            widest = std::max(widest, row->preferredWidth96(painter));
        }
    }
    return widest;
}

int OptionsForm::height96(int width96, const Painter&) const {
    // With no callbacks the walk just adds up heights; nothing is moved.
    return _stack(RECT{0, 0, width96, 0}, nullptr, nullptr);
}

void OptionsForm::place(RECT area96, UINT dpi) {
    // Placing happens again on each new layout, and captions left from the last one would be drawn
    // at old positions.
    _captions.clear();
    _stack(
        area96, [this](RECT caption) { _captions.push_back(caption); },
        [dpi](FormRow& row, RECT bounds) { row.place(bounds, dpi); });
}

// Gaps go between sections and between rows, never after the last. A section with one row of 76
// takes 14 + 4 + 76 = 94; a second with three rows of 28 adds a gap of 14, then 18 + 3 * 28 + 2 *
// 4 = 110, for 218 in all. The bottom of area96 is not consulted: the rows decide the height.
int OptionsForm::_stack(RECT area96, const std::function<void(RECT)>& onCaption,
                        const std::function<void(FormRow&, RECT)>& onRow) const {
    int top = area96.top;
    for (std::size_t i = 0; i < _sections.size(); ++i) {
        if (i > 0) top += metrics::kSectionGap;
        if (onCaption) onCaption({area96.left, top, area96.right, top + metrics::kCaptionHeight});
        top += metrics::kCaptionHeight + metrics::kCaptionGap;
        const auto& rows = _sections[i].rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r > 0) top += metrics::kRowGap;
            const int height = rows[r]->height96();
            if (onRow) onRow(*rows[r], {area96.left, top, area96.right, top + height});
            top += height;
        }
    }
    // Taking the start off makes the result a height, the same wherever the area begins.
    return top - area96.top;
}

void OptionsForm::paint(Painter& painter) const {
    if (!_note.empty() && !_captions.empty()) {
        painter.text(_captions.front(), _note, metrics::kManagedNote, TextAlign::right, true);
    }
    // The second bound means that a form not yet placed paints no sections.
    for (std::size_t i = 0; i < _sections.size() && i < _captions.size(); ++i) {
        painter.text(_captions[i], _sections[i].caption, metrics::kCaption, TextAlign::left, true);
        for (const auto& row : _sections[i].rows) row->paint(painter);
    }
}

HWND OptionsForm::firstControl() const {
    for (const FormSection& section : _sections) {
        for (const auto& row : section.rows) {
            // A locked row is not where the keyboard can start.
            if (row->isManaged()) continue;
            // A row may have no control to offer, such as a choice row without choices, and the
            // search then goes on.
            if (const HWND first = row->firstControl()) return first;
        }
    }
    return nullptr;
}

}  // namespace lumivo
