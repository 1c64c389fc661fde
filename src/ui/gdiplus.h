#pragma once

// The one way to include GDI+: its headers need min and max, which NOMINMAX hides.
#include <windows.h>
// WIN32_LEAN_AND_MEAN leaves out the COM declarations GDI+ builds on.
#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
