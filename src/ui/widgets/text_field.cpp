#include "ui/widgets/text_field.h"

#include <string>

#include "win32/window_class.h"

namespace lumivo {

TextField::TextField(const CreateArgs& args)
    : EditFrame(
          [] {
              static const win32::WindowClass fieldClass(describeClass(L"LumivoTextField"));
              return Look{fieldClass, ES_LEFT, Brand::mono(10).withHeight(1.0f), 6};
          }(),
          {args.parent, args.id, args.text, args.name}),
      _committed(args.text) {}

void TextField::setText(const std::wstring& text) {
    _committed = text;
    if (this->text() != text) ::SetWindowTextW(edit(), text.c_str());
}

void TextField::_commitIfChanged() {
    const std::wstring typed = text();
    if (typed == _committed) return;
    _committed = typed;
    if (onCommit) onCommit(typed);
}

void TextField::editNotified(WORD code) {
    if (code == EN_KILLFOCUS) _commitIfChanged();
}

std::optional<LRESULT> TextField::editMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            // Enter belongs to the field, not to the dialog manager's default button.
            const auto* asked = reinterpret_cast<const MSG*>(lParam);
            const LRESULT code = editDefault(message, wParam, lParam);
            if (asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN)
                return code | DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
            // Enter commits and stays; the dialog's own keys (Escape, Tab) go on as usual.
            if (wParam != VK_RETURN) return std::nullopt;
            _commitIfChanged();
            return 0;
        case WM_CHAR:
            if (wParam == L'\r') return 0;  // no beep for a key already handled
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace lumivo
