#pragma once

#include <string>

namespace lumivo::win32 {

// Opens an address in the user's default browser; the outcome is not reported.
void openInBrowser(const std::string& url);

}  // namespace lumivo::win32
