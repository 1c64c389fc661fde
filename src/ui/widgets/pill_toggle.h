#pragma once

#include <functional>

#include "ui/widgets/widget.h"

namespace lumivo {

// The on/off pill, 64 x 28: tapping it (mouse, or Space while focused) calls onChanged with
// !value(); it never flips itself. setValue() shows a new state, animating the fill, outline
// and knob over 160 ms.
class PillToggle final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        bool value{};
    };
    explicit PillToggle(const CreateArgs& args);

    bool value() const { return _value; }
    void setValue(bool value);

    std::function<void(bool)> onChanged;

private:
    bool _value;
};

}  // namespace lumivo
