#pragma once

#include <functional>
#include <string>

#include "ui/widgets/widget.h"

namespace lumivo {

// A small labelled box that is ticked or not, such as a day of the week: filled with the accent
// when ticked, outlined when not. Tapping it (mouse, Space while focused, a screen reader's
// default action) calls onChanged with the opposite of value(); like the pill, it never flips
// itself. onChanged may destroy the box.
class CheckBox final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring label;  // drawn in the box ("MON")
        std::wstring name;   // what screen readers call it ("Monday")
        bool value{};
    };
    explicit CheckBox(const CreateArgs& args);

    bool value() const { return _value; }
    void setValue(bool value);

    std::function<void(bool)> onChanged;

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _requestChange();

    std::wstring _label;
    std::wstring _name;
    bool _value;
};

}  // namespace lumivo
