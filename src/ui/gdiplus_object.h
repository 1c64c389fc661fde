#pragma once

#include <utility>

#include "ui/gdiplus.h"
#include "ui/gdiplus_session.h"

namespace lumivo {

// The one way the program makes a GDI+ object (graphics, images, brushes, pens, paths): the
// object is counted for as long as it lives, so that the books of GdiplusSession can tell when
// one is made before GDI+ starts or outlives its shutdown.
template <class T>
class GdiplusObject {
public:
    template <class... Args>
    explicit GdiplusObject(Args&&... args) : _object(std::forward<Args>(args)...) {}
    GdiplusObject(const GdiplusObject&) = delete;
    GdiplusObject& operator=(const GdiplusObject&) = delete;

    T* get() noexcept { return &_object; }
    T* operator->() noexcept { return &_object; }
    T& operator*() noexcept { return _object; }

private:
    // First: counted from before the object is made until after it is gone.
    GdiplusSession::ObjectEntry _entry;
    T _object;
};

}  // namespace lumivo
