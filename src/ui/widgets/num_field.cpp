/*
 * Narrows an edit frame to digits by intercepting two messages before the EDIT handles them: typed
 * characters are dropped unless they are digits or control characters, and a paste is replaced by
 * one that inserts the clipboard's digits only. Everything else keeps the EDIT's own behaviour.
 */
#include "ui/widgets/num_field.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "ui/widgets/clipboard_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

// Only ASCII digits count; those of other scripts are dropped.
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::wstring digitsOnly(std::wstring_view text) {
    std::wstring digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), isDigit);
    return digits;
}

NumField::NumField(const CreateArgs& args)
    : EditFrame(
          [] {
              static const win32::WindowClass fieldClass(describeClass(L"LumivoNumField"));
              return Look{fieldClass, ES_CENTER, Brand::mono(11).withHeight(1.0f), 4};
          }(),
          {args.parent, args.id, args.text, args.name}) {}

// Not filtered: WM_SETTEXT passes through editMessage untouched, so callers supply digits
// themselves.
void NumField::setText(const std::wstring& text) { ::SetWindowTextW(edit(), text.c_str()); }

std::optional<LRESULT> NumField::editMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        // Ctrl+V arrives as character 22, below the space at 32, and passes; L'a' is 97 and is
        // swallowed by the 0.
        case WM_CHAR:
            // Control characters (Backspace, Ctrl+A/C/V/X/Z) keep their editing meaning.
            if (wParam >= L' ' && !isDigit(static_cast<wchar_t>(wParam))) return 0;
            return std::nullopt;
        case WM_PASTE:
            _pasteDigits();
            return 0;
        default:
            return std::nullopt;
    }
}

void NumField::_pasteDigits() {
    const std::optional<std::wstring> pasted = clipboardText(window());
    // Without clipboard text the selection stays, whereas text without digits deletes it.
    if (!pasted) return;
    // Like any paste, this replaces the selection, here with the digits alone (maybe none).
    const std::wstring digits = digitsOnly(*pasted);
    ::SendMessageW(edit(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
}

}  // namespace lumivo
