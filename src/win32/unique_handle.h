#pragma once

#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>

namespace lumivo::win32 {

// Owners that keep no books about what they hold.
struct Uncounted {
    static void adopted() noexcept {}
    static void released() noexcept {}
};

// The one owning type for Win32 handles: closes what it holds with Close, exactly once.
// A null handle means "nothing owned". Count hears of every handle taken and given up.
template <class Handle, auto Close, class Count = Uncounted>
class Unique {
public:
    Unique() noexcept = default;
    explicit Unique(Handle handle) noexcept : _handle(handle) {
        if (_handle) Count::adopted();
    }
    Unique(Unique&& other) noexcept : _handle(std::exchange(other._handle, Handle{})) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) {
            reset();
            _handle = std::exchange(other._handle, Handle{});
        }
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    ~Unique() { reset(); }

    Handle get() const noexcept { return _handle; }
    explicit operator bool() const noexcept { return _handle != Handle{}; }

    // Closes what is held and takes ownership of handle.
    void reset(Handle handle = Handle{}) noexcept {
        const Handle old = std::exchange(_handle, handle);
        if (_handle) Count::adopted();
        if (old) {
            Close(old);
            Count::released();
        }
    }

    // Hands the handle to a new owner (often Windows itself) without closing it.
    Handle release() noexcept {
        if (_handle) Count::released();
        return std::exchange(_handle, Handle{});
    }

private:
    Handle _handle{};
};

// GetGuiResources reports 0 under Wine, so leak tests count the GDI objects held by our owners.
class LiveGdiObjects {
public:
    static long count() noexcept { return _count.load(); }
    static void adopted() noexcept { ++_count; }
    static void released() noexcept { --_count; }

private:
    static inline std::atomic<long> _count{0};
};

using UniqueWindow = Unique<HWND, &::DestroyWindow>;
// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null: test before adopting.
using UniqueHandle = Unique<HANDLE, &::CloseHandle>;
using UniqueModule = Unique<HMODULE, &::FreeLibrary>;
using UniqueKey = Unique<HKEY, &::RegCloseKey>;
using UniqueIcon = Unique<HICON, &::DestroyIcon>;
using UniqueMenu = Unique<HMENU, &::DestroyMenu>;
using UniqueFont = Unique<HFONT, &::DeleteObject, LiveGdiObjects>;
using UniqueBrush = Unique<HBRUSH, &::DeleteObject, LiveGdiObjects>;
using UniqueBitmap = Unique<HBITMAP, &::DeleteObject, LiveGdiObjects>;
// Memory device contexts (CreateCompatibleDC); window DCs go back through ReleaseDC instead.
using UniqueDc = Unique<HDC, &::DeleteDC, LiveGdiObjects>;

// A window's device context (the screen's for no window), given back through ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : _window(window), _dc(::GetDC(window)) {}
    ~WindowDc() {
        if (_dc) ::ReleaseDC(_window, _dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const { return _dc; }

private:
    HWND _window;
    HDC _dc;
};

// Memory from the COM task allocator. The free function travels with the block, so code that
// resolved ole32 on its own gives the memory back to the allocator it came from.
struct CoTaskMemFreer {
    decltype(&::CoTaskMemFree) freeBlock = &::CoTaskMemFree;
    void operator()(void* block) const noexcept { freeBlock(block); }
};
template <class T>
using UniqueCoTaskMem = std::unique_ptr<T, CoTaskMemFreer>;

}  // namespace lumivo::win32
