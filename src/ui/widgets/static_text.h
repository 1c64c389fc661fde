#pragma once

#include <string>

#include "ui/brand.h"
#include "ui/painter.h"
#include "ui/widgets/widget.h"

namespace lumivo {

// A line of text the page shows, as a window of its own so that screen readers find it where it
// is and read it (a static text named by what it shows) and hear when it changes. It takes no
// focus and no clicks: the mouse reaches what lies beneath.
class StaticText final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        TextStyle style;
        TextAlign align = TextAlign::left;
    };
    explicit StaticText(const CreateArgs& args);

    const std::wstring& text() const { return _text; }
    // A new text is announced to screen readers (EVENT_OBJECT_NAMECHANGE); the same text is not.
    void setText(const std::wstring& text);
    void setStyle(const TextStyle& style);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;

    std::wstring _text;
    TextStyle _style;
    TextAlign _align;
};

}  // namespace lumivo
