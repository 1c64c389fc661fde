/*
 * Locks a row's controls under a policy note, or frees them when the note is empty, and paints the
 * row's label with room for that note.
 */
#include "ui/options/form_row.h"

#include "ui/options/form_metrics.h"
#include "ui/painter.h"
#include "ui/widgets/widget.h"

namespace lumivo {

void FormRow::setManagedNote(const std::wstring& note, NoteLine line) {
    _managedNote = note;
    _noteLine = line;
    for (Widget* control : controls()) {
        control->setEnabled(note.empty());
        control->setDescription(note);
    }
}

void FormRow::paintLabel(Painter& painter, RECT area, const std::wstring& label) const {
    if (!_managedNote.empty() && _noteLine == NoteLine::underLabel) {
        // The note takes the bottom 11 units and the label centres in the rest: an area from 0 to
        // 28 splits at 17.
        const RECT line{area.left, area.bottom - form_metrics::kManagedNoteHeight, area.right,
                        area.bottom};
        area.bottom = line.top;
        painter.text(line, _managedNote, form_metrics::kManagedNote, TextAlign::left, true);
    }
    painter.text(area, label, form_metrics::kLabel, TextAlign::left, true);
}

}  // namespace lumivo
