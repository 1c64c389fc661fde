#include "core/services/sound_import.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "core/file_system.h"
#include "core/i18n/translation.h"
#include "core/output_file.h"
#include "core/path_text.h"
#include "core/services/settings_service.h"
#include "core/services/sound_service.h"

namespace lumivo {

namespace sound_import {

namespace {

constexpr std::string_view kCopyExtensions[] = {".mp3", ".wav",  ".m4a", ".aac",
                                                ".ogg", ".flac", ".wma", ".mp4"};
constexpr std::string_view kFallbackExtension = ".mp3";

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

FileTypeFilter pickerFilter() {
    return FileTypeFilter{tr("Audio"), {"mp3", "wav", "m4a", "aac", "ogg", "flac", "wma"}};
}

std::string copyFileName(const Path& source) {
    // extension() is empty for names without a point and for names with only a leading one.
    const std::string extension = lowerAscii(pathText(source.filename().extension()));
    const bool accepted = std::find(std::begin(kCopyExtensions), std::end(kCopyExtensions),
                                    extension) != std::end(kCopyExtensions);
    return std::string(kCopyStem) + (accepted ? extension : std::string(kFallbackExtension));
}

bool isEarlierCopy(const Path& fileName, const Path& copyName) {
    const std::string name = lowerAscii(pathText(fileName));
    return name.rfind(kCopyStem, 0) == 0 && name != lowerAscii(pathText(copyName));
}

}  // namespace sound_import

namespace {

bool isFile(const Path& path) {
    std::error_code error;
    return files::isRegularFile(path, error);
}

[[noreturn]] void failToRead(int error, const Path& source) {
    files::throwFileError({error, std::generic_category()}, "Cannot read", source);
}

// Replaces the target's content with the source's, piece by piece. (copy_file with
// overwrite_existing refuses an existing target in the MinGW runtime.)
void copyContent(const Path& source, const Path& target) {
    errno = 0;
    const files::UniqueFile in = files::openFile(source, "rb");
    if (!in) failToRead(errno != 0 ? errno : EIO, source);
    OutputFile out(target);
    std::vector<char> buffer(64 * 1024);
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        out.write(std::string_view(buffer.data(), count));
    }
    if (std::ferror(in.get())) failToRead(EIO, source);
    out.close();
}

// Every earlier copy, not `keep` under any case of its name. A file that cannot be deleted
// stays, without a message.
void removeEarlierCopies(const Path& folder, const Path& keep) {
    for (const Path& name : files::namesIn(folder)) {
        if (!sound_import::isEarlierCopy(name, keep.filename())) continue;
        std::error_code error;
        if (files::isRegularFile(folder / name, error)) files::remove(folder / name, error);
    }
}

}  // namespace

void SoundService::importCustomSound(const Path& source, ImportDone done) {
    if (!isFile(source)) {
        done(std::nullopt);
        return;
    }
    const Path folder = SettingsService::appDataDir() / sound_import::kSoundsFolder;
    files::createDirectories(folder);
    const Path target = folder / sound_import::copyFileName(source);
    // The loaded copy is held open by its player and could be neither replaced nor removed.
    _unload();
    // Copied before the earlier copies go, so that picking the current copy itself keeps it.
    if (!files::exists(target) || !files::equivalent(source, target)) {
        copyContent(source, target);
    }
    removeEarlierCopies(folder, target);
    preload(pathText(target), [target, done = std::move(done)] { done(target); });
}

}  // namespace lumivo
