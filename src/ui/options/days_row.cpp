#include "ui/options/days_row.h"

#include <string_view>

#include "core/i18n/translation.h"
#include "ui/options/form_metrics.h"
#include "ui/painter.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

constexpr int kBoxWidth96 = 28;
constexpr int kBoxGap96 = 2;
constexpr int kBoxesWidth96 = 7 * kBoxWidth96 + 6 * kBoxGap96;
constexpr std::array<std::string_view, 7> kShortNames{
    translatable("MO"), translatable("TU"), translatable("WE"), translatable("TH"),
    translatable("FR"), translatable("SA"), translatable("SU")};
constexpr std::array<std::string_view, 7> kFullNames{
    translatable("Monday"),   translatable("Tuesday"), translatable("Wednesday"),
    translatable("Thursday"), translatable("Friday"),  translatable("Saturday"),
    translatable("Sunday")};

std::wstring rowLabel() { return win32::widen(tr("Days")); }

}  // namespace

DaysRow::DaysRow(HWND parent, int firstId, std::function<bool(int)> read,
                 std::function<void(int, bool)> write)
    : _read(std::move(read)), _write(std::move(write)) {
    for (int day = 0; day < 7; ++day) {
        auto& box = _boxes[static_cast<std::size_t>(day)];
        box = std::make_unique<CheckBox>(
            CheckBox::CreateArgs{parent, firstId + day, win32::widen(tr(kShortNames[day])),
                                 win32::widen(tr(kFullNames[day])), _read(day)});
        box->onChanged = [this, day](bool requested) {
            _write(day, requested);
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
    return static_cast<int>(painter.measure96(rowLabel(), form_metrics::kLabel).cx) +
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
    paintLabel(painter, label, rowLabel());
}

}  // namespace lumivo
