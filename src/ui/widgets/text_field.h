#pragma once

#include <functional>
#include <string>

#include "ui/widgets/edit_frame.h"

namespace lumivo {

// A one-line text field in the page's look that takes any text. What was typed is handed to
// onCommit when the user is done with it: on Enter, or when the focus leaves the field with the
// text changed.
class TextField final : public EditFrame {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring text;
        std::wstring name{};  // what screen readers call the edit: its row's label
    };
    explicit TextField(const CreateArgs& args);

    // Shows text as the field's committed text.
    void setText(const std::wstring& text);

    // May replace the text (with setText), never destroys the field.
    std::function<void(const std::wstring&)> onCommit;

private:
    std::optional<LRESULT> editMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void editNotified(WORD code) override;
    void _commitIfChanged();

    std::wstring _committed;
};

}  // namespace lumivo
