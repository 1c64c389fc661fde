#include "ui/widgets/text_field.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "ui/accessibility/accessible_object.h"
#include "ui/brand.h"
#include "ui/dpi.h"
#include "ui/font_cache.h"
#include "ui/painter.h"
#include "win32/window_class.h"

namespace lumivo {

namespace {

constexpr TextStyle kTextStyle = Brand::mono(10).withHeight(1.0f);
constexpr float kCornerRadius96 = 4;
constexpr int kTextInset96 = 6;
constexpr UINT_PTR kSubclassId = 1;

int lineHeightOf(HFONT font) {
    const win32::UniqueDc measuring(::CreateCompatibleDC(nullptr));
    SelectedObject selected(measuring.get(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(measuring.get(), &metrics);
    return metrics.tmHeight;
}

}  // namespace

TextField::TextField(const CreateArgs& args)
    : _name(args.name),
      _committed(args.text),
      _panelBrush(::CreateSolidBrush(toColorRef(Brand::panel))) {
    static const win32::WindowClass fieldClass(describeClass(L"LumivoTextField"));
    createWindow(fieldClass, args.parent, args.id, WS_VISIBLE | WS_CLIPCHILDREN,
                 WS_EX_CONTROLPARENT);
    _edit = ::CreateWindowExW(0, L"EDIT", args.text.c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0,
                              0, 0, window(), reinterpret_cast<HMENU>(INT_PTR{args.id}),
                              ::GetModuleHandleW(nullptr), nullptr);
    if (!_edit || !::SetWindowSubclass(_edit, &TextField::_editProc, kSubclassId,
                                       reinterpret_cast<DWORD_PTR>(this))) {
        throw std::runtime_error("Cannot create a text field (" + std::to_string(::GetLastError()) +
                                 ")");
    }
    _layoutEdit();
}

TextField::~TextField() {
    if (::IsWindow(_edit)) ::RemoveWindowSubclass(_edit, &TextField::_editProc, kSubclassId);
}

std::wstring TextField::text() const {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(_edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(_edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TextField::setText(const std::wstring& text) {
    _committed = text;
    if (this->text() != text) ::SetWindowTextW(_edit, text.c_str());
}

void TextField::_commitIfChanged() {
    const std::wstring typed = text();
    if (typed == _committed) return;
    _committed = typed;
    if (onCommit) onCommit(typed);
}

LRESULT TextField::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
        case WM_COMMAND:
            if (HIWORD(wParam) == EN_KILLFOCUS) _commitIfChanged();
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:  // what a disabled edit asks
            return _editColors(reinterpret_cast<HDC>(wParam));
        default:
            return defaultHandling(message, wParam, lParam);
    }
}

LRESULT CALLBACK TextField::_editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR subclassId, DWORD_PTR field) {
    try {
        auto* self = reinterpret_cast<TextField*>(field);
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
            case WM_GETDLGCODE: {
                // Enter belongs to the field, not to the dialog manager's default button.
                const auto* asked = reinterpret_cast<const MSG*>(lParam);
                const LRESULT code = ::DefSubclassProc(edit, message, wParam, lParam);
                if (asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN)
                    return code | DLGC_WANTMESSAGE;
                return code;
            }
            case WM_KEYDOWN:
                // Enter commits and stays; the dialog's own keys (Escape, Tab) go on as usual.
                if (wParam == VK_RETURN) {
                    self->_commitIfChanged();
                    return 0;
                }
                break;
            case WM_CHAR:
                if (wParam == L'\r') return 0;  // no beep for a key already handled
                break;
            case WM_NCDESTROY:
                ::RemoveWindowSubclass(edit, &TextField::_editProc, subclassId);
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        ::OutputDebugStringA((std::string("Lumivo: a text field failed: ") + error.what()).c_str());
        return 0;
    } catch (...) {
        ::OutputDebugStringA("Lumivo: a text field failed");
        return 0;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

void TextField::_layoutEdit() {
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

void TextField::paint(HDC dc) {
    paintParentBackground(dc);
    const int saved = ::SaveDC(dc);
    useParentCoordinates(dc);
    Painter(dc, dpi()).roundRect(bounds96(), kCornerRadius96, Brand::panel, Brand::border);
    ::RestoreDC(dc, saved);
}

LRESULT TextField::_editColors(HDC dc) {
    ::SetTextColor(dc, toColorRef(Brand::textPrimary));
    ::SetBkColor(dc, toColorRef(Brand::panel));
    return reinterpret_cast<LRESULT>(_panelBrush.get());
}

}  // namespace lumivo
