#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/brand.h"
#include "ui/widgets/button_look.h"
#include "ui/widgets/widget.h"

namespace lumivo {

// A button drawn by the program: power button, small panel buttons, footer links, dialog actions.
// Clicks (mouse, Space/Enter while focused, BM_CLICK) call onClick; a disabled button is drawn
// with its label at reduced opacity and ignores input. onClick may destroy the button.
class FlatButton final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring label;
        ButtonLook look;
    };
    explicit FlatButton(const CreateArgs& args);

    void setLabel(const std::wstring& label);
    void setLook(const ButtonLook& look);
    const std::wstring& label() const { return _label; }

    // Width the label needs at 96 DPI, plus padding, for buttons "as wide as their label".
    int naturalWidth96() const;

    std::function<void()> onClick;

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _paintLabel(HDC dc, RECT box96, const TextStyle& style, BYTE disabledOpacity);
    void _press(bool pressed);
    void _click();
    void _onKeyDown(WPARAM key, LPARAM flags);

    std::wstring _label;
    ButtonLook _look;
    bool _pressed = false;
};

}  // namespace lumivo
