#include "ui/widgets/num_field.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/font_cache.h"
#include "ui/painter.h"
#include "ui/palette.h"
#include "ui/widgets/clipboard_text.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr TextStyle kTextStyle = Brand::mono(11).withHeight(1.0f);
constexpr float kCornerRadius96 = 4;
constexpr int kTextInset96 = 4;  // between the outline and the edit's text area
constexpr UINT_PTR kSubclassId = 1;

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int lineHeightOf(HFONT font) {
    const win32::UniqueDc measuring(::CreateCompatibleDC(nullptr));
    SelectedObject selected(measuring.get(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(measuring.get(), &metrics);
    return metrics.tmHeight;
}

}  // namespace

std::wstring digitsOnly(std::wstring_view text) {
    std::wstring digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), isDigit);
    return digits;
}

NumField::NumField(const CreateArgs& args) : _name(args.name) {
    static const win32::WindowClass fieldClass(describeClass(L"LumivoNumField"));
    createWindow(fieldClass, args.parent, args.id, WS_VISIBLE | WS_CLIPCHILDREN,
                 WS_EX_CONTROLPARENT);
    _edit = ::CreateWindowExW(0, L"EDIT", args.text.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, 0, 0,
                              0, 0, window(), reinterpret_cast<HMENU>(INT_PTR{args.id}),
                              ::GetModuleHandleW(nullptr), nullptr);
    if (!_edit || !::SetWindowSubclass(_edit, &NumField::_editProc, kSubclassId,
                                       reinterpret_cast<DWORD_PTR>(this))) {
        throw std::runtime_error("Cannot create a number field (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    _layoutEdit();
}

NumField::~NumField() {
    if (::IsWindow(_edit)) ::RemoveWindowSubclass(_edit, &NumField::_editProc, kSubclassId);
}

std::wstring NumField::text() const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(_edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(_edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

void NumField::setText(const std::wstring& text) { ::SetWindowTextW(_edit, text.c_str()); }

LRESULT NumField::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            _layoutEdit();
            return 0;
        case WM_SETFOCUS:
        case WM_LBUTTONDOWN:
            // The frame around the text area belongs to the field too.
            if (isEnabled()) ::SetFocus(_edit);
            return 0;
        case WM_ENABLE:
            ::EnableWindow(_edit, static_cast<BOOL>(wParam));
            invalidate();
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:  // what a disabled edit asks
            return _editColors(reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            // Typed, pasted or set by the page: a reader hears the new value. (Windows' own edit
            // tells of typing too; Wine's tells of nothing.)
            if (HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == _edit) {
                ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, _edit, OBJID_CLIENT, CHILDID_SELF);
            }
            return 0;
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

LRESULT CALLBACK NumField::_editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclassId, DWORD_PTR field) {
    try {
        auto* self = reinterpret_cast<NumField*>(field);
        const auto describe = [self] {
            return AccessibleFacts{.role = ROLE_SYSTEM_TEXT,
                                   .name = self->_name,
                                   .description = self->description(),
                                   .value = self->text()};
        };
        if (const auto answered =
                answerAccessibility(edit, message, wParam, lParam, describe, {})) {
            return *answered;
        }
        switch (message) {
            case WM_CHAR:
                // Control characters (Backspace, Ctrl+A/C/V/X/Z) keep their editing meaning.
                if (wParam >= L' ' && !isDigit(static_cast<wchar_t>(wParam))) return 0;
                break;
            case WM_PASTE:
                reinterpret_cast<NumField*>(field)->_pasteDigits();
                return 0;
            case WM_NCDESTROY:
                ::RemoveWindowSubclass(edit, &NumField::_editProc, subclassId);
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        ::OutputDebugStringA(
            (std::string("Lumivo: a number field failed: ") + error.what()).c_str());
        return 0;
    } catch (...) {
        ::OutputDebugStringA("Lumivo: a number field failed");
        return 0;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

void NumField::_pasteDigits() {
    const std::optional<std::wstring> pasted = clipboardText(window());
    if (!pasted) return;
    // Like any paste, this replaces the selection, here with the digits alone (maybe none).
    const std::wstring digits = digitsOnly(*pasted);
    ::SendMessageW(_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(digits.c_str()));
}

void NumField::_layoutEdit() {
    if (!_edit) return;  // sized while the frame is being created
    const HFONT font = FontCache::shared().font(kTextStyle, dpi());
    ::SendMessageW(_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendMessageW(_edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    // A single-line EDIT draws its text at the top: centring the control centres the text.
    const RECT client = clientRect();
    const int lineHeight = std::min<int>(lineHeightOf(font), client.bottom);
    const int inset = scaleTo(kTextInset96, dpi());
    ::SetWindowPos(_edit, nullptr, inset, (client.bottom - lineHeight) / 2,
                   std::max<int>(0, client.right - 2 * inset), lineHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(_edit, nullptr, TRUE);
}

void NumField::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter(dc, dpi()).roundRect(bounds96(), kCornerRadius96, Brand::panel, Brand::border);
    ::RestoreDC(dc, saved);
}

LRESULT NumField::_editColors(HDC dc) {
    const Palette& palette = Palette::active();
    const COLORREF background = toColorRef(palette.panel);
    if (!_panelBrush || _panelBrushColor != background) {
        // Made again only when the palette changed.
        _panelBrush.reset(::CreateSolidBrush(background));
        _panelBrushColor = background;
    }
    const std::uint32_t text =
        isEnabled() ? palette.textPrimary : palette.grayText.value_or(palette.textPrimary);
    ::SetTextColor(dc, toColorRef(text));
    ::SetBkColor(dc, background);
    return reinterpret_cast<LRESULT>(_panelBrush.get());
}

}  // namespace lumivo
