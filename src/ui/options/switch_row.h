#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/options/form_row.h"
#include "ui/widgets/pill_toggle.h"

namespace lumivo {

// A label with a pill at the right, bound to an on/off setting: the pill shows read(); a tap
// calls write() with the requested value and then shows read() again, which is whatever write()
// managed to keep.
class SwitchRow final : public FormRow {
public:
    SwitchRow(HWND parent, int id, std::wstring label, std::function<bool()> read,
              std::function<void(bool)> write);

    int preferredWidth96(const Painter& painter) const override;
    int height96() const override;
    void place(RECT row96, UINT dpi) override;
    void paint(Painter& painter) const override;
    HWND firstControl() const override { return _pill->window(); }

private:
    std::vector<Widget*> controls() const override { return {_pill.get()}; }

    std::wstring _label;
    std::function<bool()> _read;
    std::function<void(bool)> _write;
    std::unique_ptr<PillToggle> _pill;
    RECT _row96{};
};

}  // namespace lumivo
