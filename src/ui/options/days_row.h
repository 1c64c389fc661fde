#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/options/form_row.h"
#include "ui/widgets/check_box.h"

namespace lumivo {

// "Days" and a box for each day of the week, Monday first, bound to a setting: box d shows
// read(d); ticking or clearing it calls write(d, requested) and then shows read(d) again.
class DaysRow final : public FormRow {
public:
    // Ids firstId … firstId + 6, Monday to Sunday.
    DaysRow(HWND parent, int firstId, std::function<bool(int weekday)> read,
            std::function<void(int weekday, bool ticked)> write);

    int preferredWidth96(const Painter& painter) const override;
    int height96() const override;
    void place(RECT row96, UINT dpi) override;
    void paint(Painter& painter) const override;
    HWND firstControl() const override { return _boxes.front()->window(); }

private:
    std::vector<Widget*> controls() const override;

    std::function<bool(int)> _read;
    std::function<void(int, bool)> _write;
    std::array<std::unique_ptr<CheckBox>, 7> _boxes;
    RECT _row96{};
};

}  // namespace lumivo
