/*
 * Counts sessions and live objects; the session count decides when GDI+ starts and stops, and
 * misuse of the object count's lifetime is recorded as a fault, not thrown.
 */
#include "ui/gdiplus_session.h"

#include <stdexcept>
#include <utility>

#include "ui/gdiplus.h"

namespace lumivo {

namespace {

// All on the UI thread, the only one that draws.
ULONG_PTR token = 0;
int sessions = 0;
long objects = 0;
GdiplusSession::LifetimeFaults faults;

void fault(std::string what) {
    ++faults.count;
    faults.last = std::move(what);
}

}  // namespace

GdiplusSession::GdiplusSession() {
    if (sessions++ > 0) return;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
        // No destructor runs after a throwing constructor, so the count is taken back here and the
        // next session tries the start again.
        --sessions;
        throw std::runtime_error("Cannot start GDI+");
    }
}

GdiplusSession::~GdiplusSession() {
    if (--sessions > 0) return;
    if (objects > 0) {
        fault(std::to_string(objects) + " GDI+ object(s) still alive when GDI+ was shut down");
    }
    Gdiplus::GdiplusShutdown(token);
}

GdiplusSession::ObjectEntry::ObjectEntry() {
    // Counted even after a fault, to balance the destructor's decrement.
    if (sessions == 0) fault("a GDI+ object was made while GDI+ was not started");
    ++objects;
}

GdiplusSession::ObjectEntry::~ObjectEntry() { --objects; }

bool GdiplusSession::running() { return sessions > 0; }

long GdiplusSession::liveObjects() { return objects; }

GdiplusSession::LifetimeFaults GdiplusSession::takeLifetimeFaults() {
    return std::exchange(faults, {});
}

}  // namespace lumivo
