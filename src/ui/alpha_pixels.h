#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "win32/unique_handle.h"

namespace lumivo {

// Pixels as premultiplied 0xAARRGGBB, rows from the top (a 32-bit top-down DIB's layout), and
// AlphaBlend to lay them over what a DC shows: translucent fills, anti-aliased round rectangles
// and the logo with GDI alone, so the page never loads an imaging library.
struct AlphaPixels {
    SIZE size{};
    std::vector<std::uint32_t> pixels;
};

// A 32-bit DIB section with its rows from the top; its pixels at *bits when asked for.
win32::UniqueBitmap topDownBitmap(SIZE size, void** bits = nullptr);

// A size.cx x size.cy rectangle with corners of radius (clamped to what the rectangle holds):
// fill over the whole shape, then a one-pixel outline along its edge on top, both anti-aliased;
// a colour with alpha 0 is left out. Colours are straight (not premultiplied) ARGB.
AlphaPixels roundRectPixels(SIZE size, float radius, std::uint32_t fillArgb,
                            std::uint32_t outlineArgb);

// One pixel of argb (straight ARGB), to stretch over a rectangle.
AlphaPixels solidPixel(std::uint32_t argb);

// Lays pixels over target (logical units of dc), stretched to its size.
void blendPixels(HDC dc, RECT target, const AlphaPixels& pixels);
// The same for a bitmap holding premultiplied 32-bit pixels.
void blendBitmap(HDC dc, RECT target, HBITMAP bitmap);

}  // namespace lumivo
