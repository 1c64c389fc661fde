/*
 * Widens the address and leaves it to the shell's "open" verb to pick the program.
 */
#include "win32/url_launcher.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/wide_text.h"

namespace lumivo::win32 {

void openInBrowser(const std::string& url) {
    ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace lumivo::win32
