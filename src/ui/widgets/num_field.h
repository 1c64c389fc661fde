#pragma once

#include <string>
#include <string_view>

#include "ui/widgets/widget.h"

namespace lumivo {

// Keeps only the digits 0-9 of text, in their order: what a numeric field lets through.
std::wstring digitsOnly(std::wstring_view text);

// A numeric text field: an EDIT control, centred mono 11 text on `panel` with a `border`
// outline in every state, that accepts only digits whether typed or pasted (pasted "a1b2"
// becomes "12"); no length limit. A disabled field cannot be edited.
// window() is the field's frame; the EDIT inside it is edit().
class NumField final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring text;
        std::wstring name{};  // what screen readers call the edit: its row's label
    };
    explicit NumField(const CreateArgs& args);
    ~NumField() override;

    std::wstring text() const;
    void setText(const std::wstring& text);
    HWND edit() const { return _edit; }

private:
    HWND accessibleWindow() const override { return _edit; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT CALLBACK _editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclassId, DWORD_PTR field);
    void _layoutEdit();
    void paint(HDC dc) override;
    void _pasteDigits();
    LRESULT _editColors(HDC dc);

    std::wstring _name;
    HWND _edit = nullptr;  // a child of window(), destroyed with it
    win32::UniqueBrush _panelBrush;  // the edit's background, in the palette's panel colour
    COLORREF _panelBrushColor = 0;
};

}  // namespace lumivo
