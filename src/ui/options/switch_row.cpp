/*
 * Keeps one pill in step with a setting it reaches only through two callbacks, read and write. The
 * constructor shows the stored value, and each change is written and then read back. place() must
 * come before paint(), which draws the label in the row rectangle that place() stored.
 */
#include "ui/options/switch_row.h"

#include "ui/options/form_metrics.h"
#include "ui/painter.h"

namespace lumivo {

SwitchRow::SwitchRow(HWND parent, int id, std::wstring label, std::function<bool()> read,
                     std::function<void(bool)> write)
    : _label(std::move(label)), _read(std::move(read)), _write(std::move(write)) {
    _pill = std::make_unique<PillToggle>(PillToggle::CreateArgs{parent, id, _read(), _label});
    _pill->onChanged = [this](bool requested) {
        _write(requested);
        // Read back rather than taken from requested: if true is asked for but cannot be saved,
        // read() still gives false and the pill shows that.
        _pill->setValue(_read());
    };
}

int SwitchRow::preferredWidth96(const Painter& painter) const {
    return static_cast<int>(painter.measure96(_label, form_metrics::kLabel).cx) +
           form_metrics::kLabelGap + form_metrics::kPillWidth;
}

int SwitchRow::height96() const { return form_metrics::kSwitchRowHeight; }

void SwitchRow::place(RECT row96, UINT dpi) {
    _row96 = row96;
    _pill->place({row96.right - form_metrics::kPillWidth, row96.top, row96.right,
                  row96.top + form_metrics::kPillHeight},
                 dpi);
}

void SwitchRow::paint(Painter& painter) const {
    const RECT label{_row96.left, _row96.top,
                     _row96.right - form_metrics::kPillWidth - form_metrics::kLabelGap,
                     _row96.top + form_metrics::kPillHeight};
    paintLabel(painter, label, _label);
}

}  // namespace lumivo
