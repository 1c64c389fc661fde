#pragma once

#include <windows.h>

#include <string>

#include "win32/bound_window.h"
#include "win32/window_class.h"

namespace lumivo {

// A small card near the notification area that says what just changed, for about two seconds.
// It never takes the focus or the keyboard from the window the user is typing in, lets clicks
// through to what lies under it, fades out unless Windows' animations are off, and is announced
// to screen readers as an alert. There is one card: a second notice replaces the first.
class NoticeCard : private win32::BoundWindow {
public:
    static constexpr const wchar_t* kClassName = L"LumivoChangeNotice";

    NoticeCard();
    ~NoticeCard() override;
    NoticeCard(const NoticeCard&) = delete;
    NoticeCard& operator=(const NoticeCard&) = delete;

    // Shows `text`, in place of whatever the card showed. False when Windows refused the window.
    bool show(const std::wstring& text);
    bool shown() const { return window() != nullptr; }
    const std::wstring& text() const { return _text; }

    using BoundWindow::window;

private:
    static WNDCLASSEXW _description();
    LRESULT onMessage(UINT message, WPARAM wp, LPARAM lp) override;
    bool _create();
    void _place();
    void _paint(HDC dc);
    void _fadeStep();

    win32::WindowClass _windowClass;  // outlives the window
    std::wstring _text;
    int _fadeStepsLeft = 0;
};

}  // namespace lumivo
