#pragma once

#include <functional>
#include <string>

#include "ui/widgets/widget.h"

namespace lumivo {

// A one-line text field in the page's look (mono text on `panel` with a `border` outline) that
// takes any text. What was typed is handed to onCommit when the user is done with it: on Enter,
// or when the focus leaves the field with the text changed. window() is the field's frame; the
// EDIT inside it is edit().
class TextField final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring text;
        std::wstring name{};  // what screen readers call the edit: its row's label
    };
    explicit TextField(const CreateArgs& args);
    ~TextField() override;

    std::wstring text() const;
    // Shows text as the field's committed text.
    void setText(const std::wstring& text);
    HWND edit() const { return _edit; }

    // May replace the text (with setText), never destroys the field.
    std::function<void(const std::wstring&)> onCommit;

private:
    HWND accessibleWindow() const override { return _edit; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT CALLBACK _editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclassId, DWORD_PTR field);
    void _commitIfChanged();
    void _layoutEdit();
    void paint(HDC dc) override;
    LRESULT _editColors(HDC dc);

    std::wstring _name;
    std::wstring _committed;
    HWND _edit = nullptr;  // a child of window(), destroyed with it
    win32::UniqueBrush _panelBrush;
};

}  // namespace lumivo
