#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "ui/widgets/widget.h"

namespace lumivo {

// The on/off pill, 64 x 28: tapping it (mouse, or Space while focused) calls onChanged with
// !value(); it never flips itself. setValue() shows a new state, animating the fill, outline
// and knob over 160 ms, or at once when the user turned Windows' animations off. onChanged may
// destroy the pill.
class PillToggle final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        bool value{};
        std::wstring name{};  // what screen readers call it: its row's label
    };
    explicit PillToggle(const CreateArgs& args);

    bool value() const { return _value; }
    void setValue(bool value);

    std::function<void(bool)> onChanged;

private:
    using Clock = std::chrono::steady_clock;

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _advanceAnimation();
    void _requestChange();

    std::wstring _name;
    bool _value;
    double _knob;  // 0 at the off end, 1 at the on end; between them while animating
    double _knobFrom = 0;
    Clock::time_point _animationStart;
};

}  // namespace lumivo
