#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/path.h"

namespace lumivo::media_players {

// The media URI both PowerShell scripts open: the file URI of the absolute path with every
// single quotation mark doubled, so that it can stand inside a single-quoted string.
std::string psMediaUri(const Path& absolutePath);

// The long-running host: prints READY once the media is loaded (or LOAD_FAIL on its standard
// error and exit code 2 after 8 seconds), then obeys "play", "stop" and "quit" on its input.
std::string hostScript(std::string_view mediaUri);

// Loads, plays to the end and closes the file by itself; exit code 2 when it cannot load it
// within 5 seconds.
std::string oneShotScript(std::string_view mediaUri);

// The arguments of powershell.exe for either script: six options, then "-Command" and the
// script as one argument.
std::vector<std::string> powershellArguments(std::string_view script);

}  // namespace lumivo::media_players
