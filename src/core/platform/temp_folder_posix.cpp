#include <cstdlib>

#include "temp_folder.h"

namespace lumivo::platform {

Path temporaryFolder() {
    // The variables that std::filesystem::temp_directory_path() reads, in its order.
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "/tmp";
}

}  // namespace lumivo::platform
