#pragma once

#include <optional>
#include <string>

#include "ui/brand.h"
#include "ui/font_cache.h"
#include "ui/widgets/widget.h"

namespace lumivo {

// An EDIT control inside a frame in the page's look: mono text on `panel` with a `border`
// outline in every state, in the palette's colours (high contrast's too). window() is the
// frame; the EDIT inside it is edit(). Screen readers read the edit as a text named after its
// row, with the frame's description and the text as its value, and hear every change of it.
class EditFrame : public Widget {
public:
    ~EditFrame() override;

    std::wstring text() const;
    HWND edit() const { return _edit; }

protected:
    struct Look {
        const win32::WindowClass& frameClass;
        DWORD alignment;  // ES_CENTER or ES_LEFT
        TextStyle textStyle;
        int textInset96;  // between the outline and the edit's text area
    };
    struct CreateArgs {
        HWND parent{};
        int id{};
        const std::wstring& text;
        std::wstring name;
    };
    EditFrame(const Look& look, const CreateArgs& args);

    // A message for the edit, before its own handling; a value answers it instead.
    virtual std::optional<LRESULT> editMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // A notification (EN_KILLFOCUS, EN_CHANGE, ...) the edit sent.
    virtual void editNotified(WORD code);
    // The edit's own handling of a message.
    LRESULT editDefault(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    HWND accessibleWindow() const override { return _edit; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT CALLBACK _editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void _releaseEdit();
    [[noreturn]] static void _throwCreateFailed();
    LRESULT _editMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void _layoutEdit();
    void paint(HDC dc) override;
    LRESULT _editColors(HDC dc);

    TextStyle _textStyle;
    int _textInset96;
    std::wstring _name;
    HWND _edit = nullptr;            // a child of window(), destroyed with it
    WNDPROC _editOwnProc = nullptr;  // the EDIT class's procedure, which ours stands in front of
    FontCache::SharedFont _font;     // the edit's share, which it keeps while the page is hidden
    win32::UniqueBrush _panelBrush;  // the edit's background, in the palette's panel colour
    COLORREF _panelBrushColor = 0;
};

}  // namespace lumivo
