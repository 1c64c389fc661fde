#pragma once

#include <cstdint>

#include "ui/brand.h"
#include "ui/widgets/widget.h"

namespace lumivo {

// A horizontal bar filled from the left to a fraction, in one colour over a track. Like the
// system's progress bar it answers PBM_GETPOS with the percentage (range 0 to 100), and its
// window text is what the bar is about, for screen readers.
class ProgressBar final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        double value{};
        std::uint32_t fill = Brand::accent;
        std::uint32_t track = Brand::border;
    };
    explicit ProgressBar(const CreateArgs& args);

    double value() const { return _value; }
    // Clamped to 0..1.
    void setValue(double value);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    int _percent() const;

    double _value = 0;
    std::uint32_t _fill;
    std::uint32_t _track;
};

}  // namespace lumivo
