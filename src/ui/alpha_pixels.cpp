#include "ui/alpha_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/painter.h"
#include "win32/unique_handle.h"

namespace lumivo {

namespace {

struct Premultiplied {
    float a = 0, r = 0, g = 0, b = 0;

    static Premultiplied of(std::uint32_t argb) {
        const float a = static_cast<float>(argb >> 24) / 255.0f;
        const auto channel = [&](int shift) {
            return static_cast<float>((argb >> shift) & 0xFF) / 255.0f * a;
        };
        return {a, channel(16), channel(8), channel(0)};
    }
    Premultiplied scaled(float k) const { return {a * k, r * k, g * k, b * k}; }
    // This over what lies beneath.
    Premultiplied over(const Premultiplied& below) const {
        const float rest = 1.0f - a;
        return {a + below.a * rest, r + below.r * rest, g + below.g * rest, b + below.b * rest};
    }
    std::uint32_t packed() const {
        const auto byte = [](float v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
    }
};

// How far a point lies outside a w x h rectangle at the origin with corners of radius
// (negative inside), in pixels.
float distanceOutside(float x, float y, float w, float h, float radius) {
    const float qx = std::abs(x - w / 2) - (w / 2 - radius);
    const float qy = std::abs(y - h / 2) - (h / 2 - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// The share of a pixel, centred on a point at `distance` from an edge, that lies inside.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

void blendFrom(HDC dc, RECT target, HDC source, SIZE size) {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, source, 0, 0, size.cx, size.cy, blend);
}

}  // namespace

win32::UniqueBitmap topDownBitmap(SIZE size, void** bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    win32::UniqueBitmap bitmap(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (bits) *bits = pixels;
    return bitmap;
}

AlphaPixels roundRectPixels(SIZE size, float radius, std::uint32_t fillArgb,
                            std::uint32_t outlineArgb) {
    AlphaPixels result{size, std::vector<std::uint32_t>(
                                 static_cast<std::size_t>(std::max(0L, size.cx * size.cy)))};
    const auto w = static_cast<float>(size.cx);
    const auto h = static_cast<float>(size.cy);
    radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    // The outline is the shape less the shape one pixel in.
    const float innerRadius = std::max(radius - 1.0f, 0.0f);
    const Premultiplied fill = Premultiplied::of(fillArgb);
    const Premultiplied outline = Premultiplied::of(outlineArgb);
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            const float cy = static_cast<float>(y) + 0.5f;
            const float shape = coverage(distanceOutside(cx, cy, w, h, radius));
            if (shape == 0.0f) continue;
            const float inner =
                w > 2 && h > 2
                    ? coverage(distanceOutside(cx - 1, cy - 1, w - 2, h - 2, innerRadius))
                    : 0.0f;
            const Premultiplied pixel = outline.scaled(shape - inner).over(fill.scaled(shape));
            result.pixels[static_cast<std::size_t>(y * size.cx + x)] = pixel.packed();
        }
    }
    return result;
}

AlphaPixels solidPixel(std::uint32_t argb) { return {{1, 1}, {Premultiplied::of(argb).packed()}}; }

void blendPixels(HDC dc, RECT target, const AlphaPixels& pixels) {
    if (pixels.size.cx <= 0 || pixels.size.cy <= 0) return;
    void* bits = nullptr;
    const win32::UniqueBitmap bitmap = topDownBitmap(pixels.size, &bits);
    const win32::UniqueDc source(::CreateCompatibleDC(dc));
    if (!bitmap || !bits || !source) return;
    std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof pixels.pixels[0]);
    const SelectedObject selected(source.get(), bitmap.get());
    blendFrom(dc, target, source.get(), pixels.size);
}

void blendBitmap(HDC dc, RECT target, HBITMAP bitmap) {
    BITMAP description{};
    const win32::UniqueDc source(::CreateCompatibleDC(dc));
    if (!source || !::GetObjectW(bitmap, sizeof description, &description)) return;
    const SelectedObject selected(source.get(), bitmap);
    blendFrom(dc, target, source.get(), {description.bmWidth, description.bmHeight});
}

}  // namespace lumivo
