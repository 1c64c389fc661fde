#pragma once

#include <string>
#include <string_view>

#include "ui/widgets/edit_frame.h"

namespace lumivo {

// Keeps only the digits 0-9 of text, in their order: what a numeric field lets through.
std::wstring digitsOnly(std::wstring_view text);

// A numeric text field: centred mono 11 text that accepts only digits whether typed or pasted
// (pasted "a1b2" becomes "12"); no length limit. A disabled field cannot be edited.
class NumField final : public EditFrame {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring text;
        std::wstring name{};  // what screen readers call the edit: its row's label
    };
    explicit NumField(const CreateArgs& args);

    void setText(const std::wstring& text);

private:
    std::optional<LRESULT> editMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void _pasteDigits();
};

}  // namespace lumivo
