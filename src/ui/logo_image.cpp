#include "ui/logo_image.h"

#include <algorithm>
#include <iterator>

#include "logo_bitmaps.h"

namespace lumivo {

namespace {

const logo_bitmaps::Entry& entryFor(SIZE size) {
    const auto& entries = logo_bitmaps::kEntries;
    const auto exact = std::find_if(std::begin(entries), std::end(entries), [&](const auto& e) {
        return e.width == size.cx && e.height == size.cy;
    });
    if (exact != std::end(entries)) return *exact;
    // Smallest first: the first that holds the box loses least when scaled down to it.
    const auto larger = std::find_if(std::begin(entries), std::end(entries), [&](const auto& e) {
        return e.width >= size.cx && e.height >= size.cy;
    });
    return larger != std::end(entries) ? *larger : *std::prev(std::end(entries));
}

}  // namespace

SIZE LogoImage::bitmapSizeFor(SIZE size) {
    const logo_bitmaps::Entry& entry = entryFor(size);
    return {entry.width, entry.height};
}

HBITMAP LogoImage::get(SIZE size) {
    if (_bitmap && _size.cx == size.cx && _size.cy == size.cy) return _bitmap.get();
    // Kept as stored: a DIB section leaves the premultiplied alpha as it is.
    _bitmap.reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(entryFor(size).resourceId),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    _size = size;
    return _bitmap.get();
}

}  // namespace lumivo
