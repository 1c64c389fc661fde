#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/brand.h"
#include "win32/unique_handle.h"

namespace lumivo {

enum class TextAlign { left, center, right };

// DrawText's reading order for the language in use: Arabic reads right to left, whatever the
// window's layout; numbers and Latin names within it keep their own order.
UINT readingOrderFlag();

// What the page and its controls paint with: shapes and texts in 96-DPI units on a DC at a given
// DPI, colours as ARGB palette values (translucent ones are blended over what is there), each
// brand colour painted in the active palette's colour of its role (Palette::resolve).
// Round shapes, translucent fills and images are blended from premultiplied pixels (AlphaPixels)
// with GDI alone.
class Painter {
public:
    Painter(HDC dc, UINT dpi);

    HDC dc() const { return _dc; }
    UINT dpi() const { return _dpi; }
    int px(double v96) const;
    RECT scaled(RECT r96) const;

    void fill(RECT r96, std::uint32_t argb);
    // Fills everything the DC can draw on, e.g. to tint a whole bitmap.
    void fillAll(std::uint32_t argb);
    // A one-device-pixel outline just inside r96.
    void frame(RECT r96, std::uint32_t argb);
    // Antialiased; the outline is one device pixel wide and lies inside r96.
    void roundRect(RECT r96, float radius96, std::optional<std::uint32_t> fill,
                   std::optional<std::uint32_t> outline);
    // One line, vertically centred in r96; with ellipsis, text too long for r96 ends in "...".
    void text(RECT r96, std::wstring_view text, const TextStyle& style,
              TextAlign align = TextAlign::left, bool ellipsis = false);
    // Left-aligned text wrapped at word boundaries to r96's width, from its top, cut at its bottom.
    // Lines are the style's line height apart (size times lineHeight), the font's own ascent and
    // descent stretched or squeezed in proportion to fill each line.
    void paragraph(RECT r96, std::wstring_view text, const TextStyle& style);
    // A bitmap of premultiplied 32-bit pixels, stretched to r96 unless it has its size.
    void image(RECT r96, HBITMAP bitmap);

    // The size one line of text takes, in 96-DPI units (rounded up): its width, and the style's
    // line height.
    SIZE measure96(std::wstring_view text, const TextStyle& style) const;
    // The style, a size at a time smaller down to `smallest`, until text fits width96 on one line:
    // for the label of a control that cannot grow, where a cut word would not say what it means.
    TextStyle fitting(std::wstring_view text, TextStyle style, int width96, float smallest) const;
    // The height paragraph() needs for text at width96: its number of lines times the line height.
    int paragraphHeight96(std::wstring_view text, const TextStyle& style, int width96) const;

private:
    void fillPixels(RECT px, std::uint32_t argb);
    // The lines of text at widthPx in the font selected into the DC.
    std::vector<std::wstring_view> _lines(std::wstring_view text, int widthPx) const;

    HDC _dc;
    UINT _dpi;
};

// BeginPaint / EndPaint for one WM_PAINT.
class PaintScope {
public:
    explicit PaintScope(HWND window);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC dc() const { return _paint.hdc; }
    // The whole client area, for a back buffer that repaints everything.
    RECT clientRect() const;

private:
    HWND _window;
    PAINTSTRUCT _paint{};
};

// Selects a GDI object into a DC and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : _dc(dc), _previous(::SelectObject(dc, object)) {}
    ~SelectedObject() { ::SelectObject(_dc, _previous); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC _dc;
    HGDIOBJ _previous;
};

// An off-screen copy of area (in the target's logical pixels): paint into dc() with the target's
// coordinates, and the result reaches the target in one copy when the buffer goes away, so a
// repaint never flickers. Below full opacity the buffer starts as a copy of what the target
// shows and is blended back at that opacity (dimmed labels of disabled buttons).
class BackBuffer {
public:
    BackBuffer(HDC target, RECT area, BYTE opacity = 255);
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // The buffer, or the target itself when no buffer could be made.
    HDC dc() const { return _memory ? _memory.get() : _target; }

private:
    HDC _target;
    RECT _area;
    BYTE _opacity;
    win32::UniqueDc _memory;
    win32::UniqueBitmap _bitmap;
    HGDIOBJ _previousBitmap = nullptr;
    DWORD _targetLayout = 0;
};

}  // namespace lumivo
