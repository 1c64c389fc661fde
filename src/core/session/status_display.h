#pragma once

#include <string>
#include <string_view>

namespace lumivo {

// The session's status line as a person reads it, in the language in use. The line itself stays
// English: --status prints it for scripts that match ON and OFF. A line this does not know is
// shown as it is.
std::string statusDisplayText(std::string_view statusLine);

}  // namespace lumivo
