#pragma once

#include <string>
#include <string_view>

#include "core/path.h"
#include "core/ports/file_dialog.h"

namespace lumivo::sound_import {

// The imported copy is "timer_sound" plus an extension, in the "sounds" folder of the data folder.
inline constexpr std::string_view kSoundsFolder = "sounds";
inline constexpr std::string_view kCopyStem = "timer_sound";

// What the open dialog offers: mp3, wav, m4a, aac, ogg, flac and wma.
FileTypeFilter pickerFilter();

// The copy's file name for a picked file: its extension in lower case when it is one of
// .mp3 .wav .m4a .aac .ogg .flac .wma .mp4, otherwise ".mp3" ("Song.MP3" -> "timer_sound.mp3").
std::string copyFileName(const Path& source);

// Whether a file of the sounds folder is an earlier copy, to be removed by the import that wrote
// `copyName`. Names compare without regard to case, as Windows compares them: an existing
// "timer_sound.MP3" is the very file that the copy "timer_sound.mp3" was written into.
bool isEarlierCopy(const Path& fileName, const Path& copyName);

}  // namespace lumivo::sound_import
