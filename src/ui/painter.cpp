#include "ui/painter.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/translation.h"
#include "ui/alpha_pixels.h"
#include "ui/dpi.h"
#include "ui/drawn_text.h"
#include "ui/font_cache.h"
#include "ui/palette.h"
#include "ui/text_lines.h"

namespace lumivo {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }

UINT alignFlag(TextAlign align) {
    switch (align) {
        case TextAlign::center:
            return DT_CENTER;
        case TextAlign::right:
            return DT_RIGHT;
        case TextAlign::left:
            break;
    }
    return DT_LEFT;
}

int length(std::wstring_view text) { return static_cast<int>(text.size()); }

SIZE extentOf(HDC dc, std::wstring_view text) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.data(), length(text), &extent);
    return extent;
}

// Where the layout check sees a text: in device pixels, whatever origin the DC was moved to.
RECT toDevice(HDC dc, RECT r) {
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::LPtoDP(dc, corners, 2);
    return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

SIZE paragraphExtent(HDC dc, const std::vector<std::wstring_view>& lines, double advance) {
    SIZE extent{0, static_cast<LONG>(std::ceil(static_cast<double>(lines.size()) * advance))};
    for (const std::wstring_view line : lines) {
        extent.cx = std::max(extent.cx, extentOf(dc, line).cx);
    }
    return extent;
}

double lineHeight96(const TextStyle& style) {
    return static_cast<double>(style.size) * style.lineHeight;
}

// How far apart a paragraph's lines are in device pixels, kept in 1/64 pixel as font rasterisers
// keep positions: 10 x 1.15 is then exactly 11.5, not a hair less, and lines a whole number of
// pixels apart all sit the same way on the pixel grid.
double lineAdvancePx(const TextStyle& style, UINT dpi) {
    return std::round(lineHeight96(style) * dpi / 96.0 * 64) / 64;
}

// Up to whole 96-DPI units, forgiving what float arithmetic adds to 10 x 1.15 and the like.
int roundUp(double v96) { return static_cast<int>(std::ceil(v96 - 1e-3)); }

// Text drawing state for one call: font, colour and transparent background.
class TextScope {
public:
    TextScope(HDC dc, const TextStyle& style, UINT dpi, std::wstring_view text)
        : _dc(dc),
          _font(dc, FontCache::shared().font(style, dpi, text)),
          _color(::SetTextColor(dc, toColorRef(Palette::active().resolve(style.color)))),
          _mode(::SetBkMode(dc, TRANSPARENT)) {}
    ~TextScope() {
        ::SetBkMode(_dc, _mode);
        ::SetTextColor(_dc, _color);
    }
    TextScope(const TextScope&) = delete;
    TextScope& operator=(const TextScope&) = delete;

private:
    HDC _dc;
    SelectedObject _font;
    COLORREF _color;
    int _mode;
};

// Draws only inside a rectangle until it goes away.
class ClipScope {
public:
    ClipScope(HDC dc, RECT r) : _dc(dc), _saved(::SaveDC(dc)) {
        ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    ~ClipScope() { ::RestoreDC(_dc, _saved); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    HDC _dc;
    int _saved;
};

}  // namespace

UINT readingOrderFlag() { return languageInUse().rightToLeft ? DT_RTLREADING : 0; }

Painter::Painter(HDC dc, UINT dpi) : _dc(dc), _dpi(dpi) {}

int Painter::px(double v96) const { return scaleTo(v96, _dpi); }

RECT Painter::scaled(RECT r96) const { return scaleTo(r96, _dpi); }

void Painter::fill(RECT r96, std::uint32_t argb) { fillPixels(scaled(r96), argb); }

void Painter::fillAll(std::uint32_t argb) {
    RECT box{};
    if (::GetClipBox(_dc, &box) != ERROR) fillPixels(box, argb);
}

void Painter::frame(RECT r96, std::uint32_t argb) {
    const RECT r = scaled(r96);
    if (r.right - r.left < 2 || r.bottom - r.top < 2) {
        fillPixels(r, argb);
        return;
    }
    fillPixels({r.left, r.top, r.right, r.top + 1}, argb);
    fillPixels({r.left, r.bottom - 1, r.right, r.bottom}, argb);
    fillPixels({r.left, r.top + 1, r.left + 1, r.bottom - 1}, argb);
    fillPixels({r.right - 1, r.top + 1, r.right, r.bottom - 1}, argb);
}

void Painter::fillPixels(RECT r, std::uint32_t argb) {
    argb = Palette::active().resolve(argb);
    if (r.right <= r.left || r.bottom <= r.top || alphaOf(argb) == 0) return;
    if ((argb & kOpaque) == kOpaque) {
        // The DC's own brush: no GDI object is made for a plain fill.
        const COLORREF previous = ::SetDCBrushColor(_dc, toColorRef(argb));
        ::FillRect(_dc, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        ::SetDCBrushColor(_dc, previous);
        return;
    }
    blendPixels(_dc, r, solidPixel(argb));
}

void Painter::roundRect(RECT r96, float radius96, std::optional<std::uint32_t> fill,
                        std::optional<std::uint32_t> outline) {
    const RECT r = scaled(r96);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const Palette& palette = Palette::active();
    const std::uint32_t fillArgb = fill ? palette.resolve(*fill) : 0;
    const std::uint32_t outlineArgb = outline ? palette.resolve(*outline) : 0;
    if (alphaOf(fillArgb) == 0 && alphaOf(outlineArgb) == 0) return;
    const float radius = radius96 * static_cast<float>(_dpi) / 96.0f;
    blendPixels(
        _dc, r,
        roundRectPixels({r.right - r.left, r.bottom - r.top}, radius, fillArgb, outlineArgb));
}

void Painter::text(RECT r96, std::wstring_view text, const TextStyle& style, TextAlign align,
                   bool ellipsis) {
    RECT r = scaled(r96);
    TextScope scope(_dc, style, _dpi, text);
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | alignFlag(align) |
                       readingOrderFlag() | (ellipsis ? DT_END_ELLIPSIS : 0);
    if (drawnTextsObserved()) {
        reportDrawnText({toDevice(_dc, r), text, extentOf(_dc, text), align, false, ellipsis});
    }
    ::DrawTextW(_dc, text.data(), length(text), &r, flags);
}

void Painter::paragraph(RECT r96, std::wstring_view text, const TextStyle& style) {
    const RECT r = scaled(r96);
    TextScope scope(_dc, style, _dpi, text);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(_dc, &metrics);
    const double advance = lineAdvancePx(style, _dpi);
    // The baseline divides each line as the font's ascent and descent divide its own height.
    const double baseline =
        metrics.tmHeight > 0 ? advance * metrics.tmAscent / metrics.tmHeight : 0.0;
    // Wrapped at the width paragraphHeight96 measures with, which scaling each edge on its own
    // can make a pixel wider than r: the same text must break into the same lines.
    const std::vector<std::wstring_view> lines = _lines(text, px(r96.right - r96.left));
    if (drawnTextsObserved()) {
        reportDrawnText({toDevice(_dc, r), text, paragraphExtent(_dc, lines, advance),
                         TextAlign::left, true, false});
    }
    // Glyphs may reach a little beyond their line; they are cut only when the text is.
    std::optional<ClipScope> cut;
    if (static_cast<double>(lines.size()) * advance > r.bottom - r.top + 1) cut.emplace(_dc, r);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double top = r.top + static_cast<double>(i) * advance;
        if (top >= r.bottom) break;
        const int y = static_cast<int>(std::lround(top + baseline)) - metrics.tmAscent;
        RECT line{r.left, y, r.right, y + metrics.tmHeight};
        ::DrawTextW(
            _dc, lines[i].data(), length(lines[i]), &line,
            DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP | DT_NOCLIP | readingOrderFlag());
    }
}

void Painter::image(RECT r96, HBITMAP bitmap) { blendBitmap(_dc, scaled(r96), bitmap); }

SIZE Painter::measure96(std::wstring_view text, const TextStyle& style) const {
    SelectedObject font(_dc, FontCache::shared().font(style, _dpi, text));
    const SIZE extent = extentOf(_dc, text);
    return SIZE{unscaleFrom(extent.cx, _dpi), roundUp(lineHeight96(style))};
}

TextStyle Painter::fitting(std::wstring_view text, TextStyle style, int width96,
                           float smallest) const {
    while (style.size > smallest && measure96(text, style).cx > width96) style.size -= 1;
    return style;
}

int Painter::paragraphHeight96(std::wstring_view text, const TextStyle& style, int width96) const {
    SelectedObject font(_dc, FontCache::shared().font(style, _dpi, text));
    const std::size_t lines = _lines(text, px(width96)).size();
    return roundUp(static_cast<double>(lines) * lineHeight96(style));
}

std::vector<std::wstring_view> Painter::_lines(std::wstring_view text, int widthPx) const {
    return wrapLines(text, widthPx, [this](std::wstring_view piece) {
        return static_cast<int>(extentOf(_dc, piece).cx);
    });
}

PaintScope::PaintScope(HWND window) : _window(window) { ::BeginPaint(window, &_paint); }

PaintScope::~PaintScope() { ::EndPaint(_window, &_paint); }

RECT PaintScope::clientRect() const {
    RECT client{};
    ::GetClientRect(_window, &client);
    return client;
}

BackBuffer::BackBuffer(HDC target, RECT area, BYTE opacity)
    : _target(target), _area(area), _opacity(opacity) {
    const int width = std::max(1, static_cast<int>(area.right - area.left));
    const int height = std::max(1, static_cast<int>(area.bottom - area.top));
    _memory.reset(::CreateCompatibleDC(target));
    // A DIB section, not a compatible bitmap: its pixels are the process's own pages, given back
    // when it goes. Under Wine a compatible bitmap comes from the native heap, and a page-sized
    // one made at every paint leaves the heap a megabyte bigger for good.
    _bitmap = topDownBitmap(SIZE{width, height});
    if (!_memory || !_bitmap) {
        _memory.reset();
        return;
    }
    _previousBitmap = ::SelectObject(_memory.get(), _bitmap.get());
    // A window laid out right to left is painted mirrored into the buffer too, and copied out
    // as it is: copied into a mirrored target, the picture would be flipped back, glyphs and all.
    _targetLayout = ::GetLayout(target);
    if (_targetLayout != GDI_ERROR && (_targetLayout & LAYOUT_RTL)) {
        ::SetLayout(_memory.get(), _targetLayout);
    }
    if (_opacity < 255) {
        ::BitBlt(_memory.get(), 0, 0, width, height, target, area.left, area.top, SRCCOPY);
    }
    // Drawing at the target's coordinates lands at the buffer's origin.
    ::SetViewportOrgEx(_memory.get(), -area.left, -area.top, nullptr);
}

BackBuffer::~BackBuffer() {
    if (!_memory) return;
    const HDC memory = _memory.get();
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    const int width = _area.right - _area.left;
    const int height = _area.bottom - _area.top;
    const bool mirrored = _targetLayout != GDI_ERROR && (_targetLayout & LAYOUT_RTL);
    if (_opacity == 255) {
        ::BitBlt(_target, _area.left, _area.top, width, height, memory, 0, 0,
                 SRCCOPY | (mirrored ? NOMIRRORBITMAP : 0));
    } else {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, _opacity, 0};
        ::AlphaBlend(_target, _area.left, _area.top, width, height, memory, 0, 0, width, height,
                     blend);
    }
    ::SelectObject(memory, _previousBitmap);
}

}  // namespace lumivo
