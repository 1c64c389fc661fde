#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace lumivo::testing {

// The media host stand-in (media_host_standin.cpp) given to the test executable.
const std::filesystem::path& standInProgram();

// A media file telling the stand-in how to behave, e.g. "host=ready oneshot=long".
inline void writeStandInMedia(const std::filesystem::path& file, const std::string& behaviour) {
    std::ofstream(file, std::ios::binary) << behaviour;
}

// What the stand-in noted for a media file, one entry a line.
inline std::string standInLog(const std::filesystem::path& media) {
    std::ifstream in(std::filesystem::path(media.native() + L".log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace lumivo::testing
