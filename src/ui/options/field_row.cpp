/*
 * Places a group of text fields at the right of a row, with the label painted in the space before
 * them. Each widget shares its index with the field description that supplies its width and its
 * read and write callbacks. A commit passes the typed text to write and refills the widget from
 * read, which also shows any tidying that write did.
 */
#include "ui/options/field_row.h"

#include "ui/options/form_metrics.h"
#include "ui/painter.h"

namespace lumivo {

namespace {

constexpr int kFieldGap96 = 8;

}  // namespace

// At least one field is needed, because firstControl() takes the front widget without asking.
FieldRow::FieldRow(HWND parent, std::wstring label, std::vector<Field> fields)
    : _label(std::move(label)), _fields(std::move(fields)) {
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        const Field& field = _fields[i];
        auto widget = std::make_unique<TextField>(
            TextField::CreateArgs{parent, field.id, field.read(), field.name});
        // The index is captured because the local widget pointer is moved into _widgets below and
        // is null afterwards.
        widget->onCommit = [this, i](const std::wstring& typed) {
            _fields[i].write(typed);
            _widgets[i]->setText(_fields[i].read());
        };
        _widgets.push_back(std::move(widget));
    }
}

std::vector<Widget*> FieldRow::controls() const {
    std::vector<Widget*> controls;
    for (const auto& widget : _widgets) controls.push_back(widget.get());
    return controls;
}

int FieldRow::_fieldsWidth96() const {
    int width = 0;
    // A gap is added once there is width before it: fields of 40 and 50 give 40 + 8 + 50 = 98.
    for (const Field& field : _fields) width += (width ? kFieldGap96 : 0) + field.width96;
    return width;
}

int FieldRow::preferredWidth96(const Painter& painter) const {
    return static_cast<int>(painter.measure96(_label, form_metrics::kLabel).cx) +
           form_metrics::kLabelGap + _fieldsWidth96();
}

int FieldRow::height96() const { return form_metrics::kSwitchRowHeight; }

void FieldRow::place(RECT row96, UINT dpi) {
    _row96 = row96;
    int left = row96.right - _fieldsWidth96();
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        const int right = left + _fields[i].width96;
        _widgets[i]->place({left, row96.top, right, row96.top + form_metrics::kSwitchRowHeight},
                           dpi);
        left = right + kFieldGap96;
    }
}

void FieldRow::paint(Painter& painter) const {
    const RECT label{_row96.left, _row96.top,
                     _row96.right - _fieldsWidth96() - form_metrics::kLabelGap,
                     _row96.top + form_metrics::kSwitchRowHeight};
    paintLabel(painter, label, _label);
}

}  // namespace lumivo
