/*
 * Lays seven check boxes against the right edge of a row and paints the label in what is left of
 * it. The day number, 0 to 6, ties everything together: it indexes the boxes and both name tables,
 * is added to the first id, and is what the read and write callbacks receive. Painting relies on
 * the bounds that place() stored.
 */
#include "ui/options/days_row.h"

#include "ui/options/form_metrics.h"
#include "ui/painter.h"

namespace lumivo {

namespace {

constexpr int kBoxWidth96 = 28;
constexpr int kBoxGap96 = 2;
// 7 * 28 + 6 * 2 = 208, with no gap after the last box.
constexpr int kBoxesWidth96 = 7 * kBoxWidth96 + 6 * kBoxGap96;
constexpr const wchar_t* kLabel = L"Days";

constexpr std::array<const wchar_t*, 7> kShortNames{L"MO", L"TU", L"WE", L"TH",
                                                    L"FR", L"SA", L"SU"};
constexpr std::array<const wchar_t*, 7> kFullNames{
    L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday", L"Sunday"};

}  // namespace

// read is called for each day while the row is being built, so the setting behind it must be ready
// by then.
DaysRow::DaysRow(HWND parent, int firstId, std::function<bool(int)> read,
                 std::function<void(int, bool)> write)
    : _read(std::move(read)), _write(std::move(write)) {
    for (int day = 0; day < 7; ++day) {
        auto& box = _boxes[static_cast<std::size_t>(day)];
        box = std::make_unique<CheckBox>(CheckBox::CreateArgs{
            parent, firstId + day, kShortNames[day], kFullNames[day], _read(day)});
        box->onChanged = [this, day](bool requested) {
            _write(day, requested);
            // The box takes what the setting now holds, not what was requested, so a refused
            // change shows at once.
            _boxes[static_cast<std::size_t>(day)]->setValue(_read(day));
        };
    }
}

std::vector<Widget*> DaysRow::controls() const {
    std::vector<Widget*> controls;
    for (const auto& box : _boxes) controls.push_back(box.get());
    return controls;
}

int DaysRow::preferredWidth96(const Painter& painter) const {
    return static_cast<int>(painter.measure96(kLabel, form_metrics::kLabel).cx) +
           form_metrics::kLabelGap + kBoxesWidth96;
}

int DaysRow::height96() const { return form_metrics::kSwitchRowHeight; }

void DaysRow::place(RECT row96, UINT dpi) {
    _row96 = row96;
    // Working back from the right edge keeps the boxes together there: with right at 400 they
    // start at 192, and the last spans 372 to 400.
    int left = row96.right - kBoxesWidth96;
    for (const auto& box : _boxes) {
        box->place(
            {left, row96.top, left + kBoxWidth96, row96.top + form_metrics::kSwitchRowHeight}, dpi);
        left += kBoxWidth96 + kBoxGap96;
    }
}

void DaysRow::paint(Painter& painter) const {
    const RECT label{_row96.left, _row96.top,
                     _row96.right - kBoxesWidth96 - form_metrics::kLabelGap,
                     _row96.top + form_metrics::kSwitchRowHeight};
    paintLabel(painter, label, kLabel);
}

}  // namespace lumivo
