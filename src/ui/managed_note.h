#pragma once

#include <string>

#include "core/page/page_model.h"
#include "win32/wide_text.h"

namespace lumivo {

// The line a control that an organisation's policy decides shows, for the window's calls.
inline const std::wstring kManagedNote = win32::widen(kManagedNoteText);

}  // namespace lumivo
