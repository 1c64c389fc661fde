#pragma once

#include <string>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "win32/wide_text.h"

namespace lumivo {

// The line a control that an organisation's policy decides shows, for the window's calls; asked
// for each time, so that it follows the language in use.
inline std::wstring managedNote() { return win32::widen(tr(kManagedNoteText)); }

}  // namespace lumivo
