#include "ui/gdiplus_session.h"

#include "ui/gdiplus.h"

#include <stdexcept>

namespace lumivo {

namespace {
ULONG_PTR token = 0;
int sessions = 0;
}  // namespace

GdiplusSession::GdiplusSession() {
    if (sessions++ > 0) return;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        --sessions;
        throw std::runtime_error("Cannot start GDI+");
    }
}

GdiplusSession::~GdiplusSession() {
    if (--sessions == 0) Gdiplus::GdiplusShutdown(token);
}

}  // namespace lumivo
