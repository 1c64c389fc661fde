#pragma once

#include <cstdint>
#include <string>

#include "ui/brand.h"
#include "ui/painter.h"
#include "ui/widgets/widget.h"

namespace lumivo {

// One line of text as a window of its own: painted in the program's look, and read by screen
// readers as static text and by other programs as the window's text; a new text is announced
// to screen readers. Takes no input.
class TextLabel final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring text;
        TextStyle style = Brand::mono(9);
        std::uint32_t background = Brand::panel;
        TextAlign align = TextAlign::left;
    };
    explicit TextLabel(const CreateArgs& args);

    const std::wstring& text() const { return _text; }
    // Repaints and tells screen readers (EVENT_OBJECT_NAMECHANGE) only when the text changed.
    void setText(const std::wstring& text);
    void setStyle(const TextStyle& style);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;

    std::wstring _text;
    TextStyle _style;
    std::uint32_t _background;
    TextAlign _align;
};

}  // namespace lumivo
