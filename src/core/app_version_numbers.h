#pragma once

// The running release as plain macros, so that the resource compiler (the executable's version
// resource) and CMake (the release package's name) read the same numbers as the code. A release
// changes them here and nowhere else.
#define LUMIVO_VERSION_MAJOR 1
#define LUMIVO_VERSION_MINOR 5
#define LUMIVO_VERSION_PATCH 3
#define LUMIVO_VERSION_BUILD 153
#define LUMIVO_VERSION_TEXT "1.5.3"
#define LUMIVO_BUILD_TEXT "153"
#define LUMIVO_FULL_VERSION_TEXT "1.5.3.153"
