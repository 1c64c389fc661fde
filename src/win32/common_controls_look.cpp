#include "win32/common_controls_look.h"

#include <string>

#include "win32/executable_path.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {

namespace {

using UniqueActivationContext = Unique<HANDLE, &::ReleaseActCtx>;

// Made from the resource once, on first need, and kept for the life of the process.
HANDLE activationContext() {
    static const UniqueActivationContext context = [] {
        const std::wstring executable = executablePath().wstring();
        ACTCTXW description{};
        description.cbSize = sizeof description;
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = executable.c_str();
        description.lpResourceName = MAKEINTRESOURCEW(LUMIVO_COMMON_CONTROLS_MANIFEST);
        const HANDLE made = ::CreateActCtxW(&description);
        return UniqueActivationContext(made == INVALID_HANDLE_VALUE ? nullptr : made);
    }();
    return context.get();
}

}  // namespace

CommonControlsLook::CommonControlsLook() {
    if (const HANDLE context = activationContext()) _active = ::ActivateActCtx(context, &_cookie);
}

CommonControlsLook::~CommonControlsLook() {
    if (_active) ::DeactivateActCtx(0, _cookie);
}

}  // namespace lumivo::win32
