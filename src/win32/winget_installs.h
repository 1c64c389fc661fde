#pragma once

#include <string>
#include <vector>

namespace lumivo::win32 {

// The folders that winget's entries among the installed programs (the user's and the
// machine's) name as where it installed a package. An entry that cannot be read names none.
std::vector<std::wstring> wingetInstallFolders();

}  // namespace lumivo::win32
