#pragma once

#include <string>
#include <string_view>

#include "core/path.h"

namespace lumivo::mci_commands {

// Every command names the one device of the program by this alias.
inline constexpr std::string_view kAlias = "lumivo_timer";

inline constexpr std::string_view kClose = "close lumivo_timer";
inline constexpr std::string_view kSeekToStart = "seek lumivo_timer to start";
inline constexpr std::string_view kPlayFromStart = "play lumivo_timer from 0";
inline constexpr std::string_view kPlay = "play lumivo_timer";
inline constexpr std::string_view kStopAndWait = "stop lumivo_timer wait";
inline constexpr std::string_view kStop = "stop lumivo_timer";

// The device clauses of the four open attempts, in the order they are tried for every file;
// the last attempt names no device and lets MCI choose by the file's extension.
inline constexpr std::string_view kOpenDeviceClauses[] = {"type mpegvideo", "type MPEGVideo",
                                                          "type waveaudio", ""};

// The file as MCI is given it: absolute, forward slashes, and without double quotation marks,
// which would end the quoted name early.
std::string mediaPath(const Path& file);

// open "<media path>" [<device clause> ]alias lumivo_timer
std::string openCommand(std::string_view mediaPath, std::string_view deviceClause);

}  // namespace lumivo::mci_commands
