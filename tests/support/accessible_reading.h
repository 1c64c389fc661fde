#pragma once

// What a screen reader learns of the program's windows: their accessible objects, asked in the
// process the way a reader asks (through WM_GETOBJECT), and the events it is told about.
#include <gtest/gtest.h>
#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win32/message_pump.h"
#include "win32/system_library.h"

namespace lumivo::testing {

// COM on the calling thread while this lives, as a screen reader's process has it.
class ComApartment {
public:
    ComApartment() : _entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (_entered) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool entered() const { return _entered; }

private:
    bool _entered;
};

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, Releaser>;

inline VARIANT self() {
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

inline std::wstring take(BSTR text) {
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

// What a reader reads of one object.
struct Reading {
    std::wstring name;
    std::wstring description;
    std::wstring defaultAction;
    std::wstring value;
    LONG role = 0;
    LONG state = 0;
};

// Asked as a reader asks; oleacc is loaded like the program loads it (its import library
// defines IID_IAccessible a second time).
inline AccessiblePtr accessibleOf(HWND window) {
    static const win32::SystemLibrary oleacc{"oleacc.dll"};
    static HRESULT(WINAPI* const fromWindow)(HWND, DWORD, REFIID, void**) =
        oleacc.find("AccessibleObjectFromWindow");
    IAccessible* object = nullptr;
    const HRESULT result = fromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                      reinterpret_cast<void**>(&object));
    EXPECT_EQ(result, S_OK);
    return AccessiblePtr(SUCCEEDED(result) ? object : nullptr);
}

inline Reading read(HWND window) {
    Reading reading;
    const AccessiblePtr object = accessibleOf(window);
    if (!object) return reading;
    BSTR text = nullptr;
    if (object->get_accName(self(), &text) == S_OK) reading.name = take(text);
    if (object->get_accDescription(self(), &text) == S_OK) reading.description = take(text);
    if (object->get_accDefaultAction(self(), &text) == S_OK) reading.defaultAction = take(text);
    if (object->get_accValue(self(), &text) == S_OK) reading.value = take(text);
    VARIANT role{};
    if (object->get_accRole(self(), &role) == S_OK && role.vt == VT_I4) reading.role = role.lVal;
    VARIANT state{};
    if (object->get_accState(self(), &state) == S_OK && state.vt == VT_I4) {
        reading.state = state.lVal;
    }
    return reading;
}

inline bool readsChecked(HWND window) { return (read(window).state & STATE_SYSTEM_CHECKED) != 0; }

// The events a reader outside the process would be told of, as (event, window) pairs of the
// windows' own objects, from `first` to `last`: by default STATECHANGE to VALUECHANGE
// (NAMECHANGE lies between).
class WinEventRecorder {
public:
    explicit WinEventRecorder(DWORD first = EVENT_OBJECT_STATECHANGE,
                              DWORD last = EVENT_OBJECT_VALUECHANGE) {
        _events = &_recorded;
        _hook = SetWinEventHook(first, last, nullptr,
                                &WinEventRecorder::_record, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT);
    }
    ~WinEventRecorder() {
        if (_hook) UnhookWinEvent(_hook);
        _events = nullptr;
    }
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;

    bool hooked() const { return _hook != nullptr; }
    bool seen(DWORD event, HWND window) const {
        return std::find(_recorded.begin(), _recorded.end(), std::pair{event, window}) !=
               _recorded.end();
    }
    // Pumps messages until the event arrives for the window's client area.
    bool waitFor(DWORD event, HWND window) {
        return win32::testing::pumpUntil([&] { return seen(event, window); });
    }
    void clear() { _recorded.clear(); }

private:
    static void CALLBACK _record(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                                 DWORD, DWORD) {
        if (_events && object == OBJID_CLIENT && child == CHILDID_SELF) {
            _events->emplace_back(event, window);
        }
    }

    static inline std::vector<std::pair<DWORD, HWND>>* _events = nullptr;
    std::vector<std::pair<DWORD, HWND>> _recorded;
    HWINEVENTHOOK _hook = nullptr;
};

}  // namespace lumivo::testing
