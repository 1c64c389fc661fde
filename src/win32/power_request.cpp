/*
 * Ties a Windows power request to one object's lifetime. The constructor creates the request, then
 * sets the system type and, if the scope asks, the display type. A flag records each type that was
 * granted, and _release() goes by the flags and the handle to undo just what was done, both for
 * the destructor and for a constructor that fails halfway.
 */
#include "win32/power_request.h"

#include <stdexcept>
#include <string>

#include "win32/awake_api.h"

namespace lumivo::win32 {

namespace {

// Reads the error code first, before building the message can make calls that replace it.
[[noreturn]] void throwRefused(const AwakeApi& api, const char* step) {
    const DWORD code = api.getLastError();
    throw std::runtime_error(std::string(step) + " failed (" + std::to_string(code) + ")");
}

}  // namespace

PowerRequest::PowerRequest(const AwakeApi& api, const std::wstring& reason, AwakeScope scope)
    : _api(api) {
    // Windows copies the reason while it creates the request: the string need not outlive it.
    std::wstring text = reason;
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = text.data();
    _handle = _api.powerCreateRequest(&context);
    // Both values mean failure; INVALID_HANDLE_VALUE is the one _release() takes as nothing to
    // close.
    if (_handle == INVALID_HANDLE_VALUE || _handle == nullptr) {
        _handle = INVALID_HANDLE_VALUE;
        throwRefused(_api, "PowerCreateRequest");
    }
    try {
        _set(PowerRequestSystemRequired, _systemHeld, "PowerSetRequest(system)");
        if (scope == AwakeScope::systemAndDisplay) {
            _set(PowerRequestDisplayRequired, _displayHeld, "PowerSetRequest(display)");
        }
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the handle must be closed
        // here.
        _release();
        throw;
    }
}

PowerRequest::~PowerRequest() { _release(); }

void PowerRequest::_set(POWER_REQUEST_TYPE type, bool& held, const char* step) {
    if (!_api.powerSetRequest(_handle, type)) throwRefused(_api, step);
    held = true;
}

void PowerRequest::_release() noexcept {
    if (_displayHeld) _api.powerClearRequest(_handle, PowerRequestDisplayRequired);
    if (_systemHeld) _api.powerClearRequest(_handle, PowerRequestSystemRequired);
    if (_handle != INVALID_HANDLE_VALUE) _api.closeHandle(_handle);
    _displayHeld = _systemHeld = false;
    _handle = INVALID_HANDLE_VALUE;
}

}  // namespace lumivo::win32
