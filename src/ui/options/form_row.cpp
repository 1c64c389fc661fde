#include "ui/options/form_row.h"

#include "ui/options/form_metrics.h"
#include "ui/painter.h"
#include "ui/widgets/widget.h"

namespace lumivo {

namespace {

// A label too long for one line takes two where the row is tall enough for them, rather than
// losing its end; where it is not, it ends in "...".
void paintFittedLabel(Painter& painter, RECT area, const std::wstring& label) {
    const TextStyle& style = form_metrics::kLabel;
    const int width = area.right - area.left;
    const int height = painter.paragraphHeight96(label, style, width);
    if (painter.measure96(label, style).cx <= width || height > area.bottom - area.top) {
        painter.text(area, label, style, TextAlign::left, true);
        return;
    }
    const int top = area.top + (area.bottom - area.top - height) / 2;
    painter.paragraph({area.left, top, area.right, top + height}, label, style);
}

}  // namespace

void FormRow::setManagedNote(const std::wstring& note, NoteLine line) {
    _managedNote = note;
    _noteLine = line;
    for (Widget* control : controls()) control->setEnabled(note.empty());
    _describeControls();
}

void FormRow::setHint(const std::wstring& hint) {
    _hint = hint;
    _describeControls();
}

void FormRow::_describeControls() {
    for (Widget* control : controls()) {
        control->setDescription(_managedNote.empty() ? _hint : _managedNote);
    }
}

void FormRow::paintLabel(Painter& painter, RECT area, const std::wstring& label) const {
    const bool managedLine = !_managedNote.empty() && _noteLine == NoteLine::underLabel;
    const std::wstring& small = managedLine ? _managedNote : _managedNote.empty() ? _hint : L"";
    if (!small.empty()) {
        const RECT line{area.left, area.bottom - form_metrics::kManagedNoteHeight, area.right,
                        area.bottom};
        area.bottom = line.top;
        painter.text(line, small, form_metrics::kManagedNote, TextAlign::left, true);
    }
    paintFittedLabel(painter, area, label);
}

}  // namespace lumivo
