#pragma once

#include <windows.h>

// The executable's second manifest: the one the system's own dialogs are shown under.
#define LUMIVO_COMMON_CONTROLS_MANIFEST 101

#ifndef RC_INVOKED

namespace lumivo::win32 {

// While one lives, windows the thread creates get the common controls of today's Windows
// (version 6): the message boxes and file dialogs the program shows look as the system's own do.
// The process itself does not ask for them. Its only native control is an EDIT it frames and
// colours itself, and a process that never loads comctl32 stays far smaller (under Wine it
// decodes its tooltip icons as it loads, over 700 KiB). Without the manifest resource, or where
// the context cannot be made, windows are made as they would be without it.
class CommonControlsLook {
public:
    CommonControlsLook();
    ~CommonControlsLook();
    CommonControlsLook(const CommonControlsLook&) = delete;
    CommonControlsLook& operator=(const CommonControlsLook&) = delete;

private:
    ULONG_PTR _cookie = 0;
    bool _active = false;
};

}  // namespace lumivo::win32

#endif
