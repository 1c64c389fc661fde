#include "core/services/sound_import.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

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

std::string copyFileName(const std::filesystem::path& source) {
    // extension() is empty for names without a point and for names with only a leading one.
    const std::string extension = lowerAscii(pathText(source.filename().extension()));
    const bool accepted = std::find(std::begin(kCopyExtensions), std::end(kCopyExtensions),
                                    extension) != std::end(kCopyExtensions);
    return std::string(kCopyStem) + (accepted ? extension : std::string(kFallbackExtension));
}

bool isEarlierCopy(const std::filesystem::path& fileName, const std::filesystem::path& copyName) {
    const std::string name = lowerAscii(pathText(fileName));
    return name.rfind(kCopyStem, 0) == 0 && name != lowerAscii(pathText(copyName));
}

}  // namespace sound_import

namespace {

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Replaces the target's content with the source's, piece by piece. (copy_file with
// overwrite_existing refuses an existing target in the MinGW runtime.)
void copyContent(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        throw std::system_error(errno, std::generic_category(),
                                "Cannot read \"" + pathText(source) + "\"");
    }
    OutputFile out(target);
    std::vector<char> buffer(64 * 1024);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        out.write(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) {
        throw std::system_error(EIO, std::generic_category(),
                                "Cannot read \"" + pathText(source) + "\"");
    }
    out.close();
}

// Every earlier copy, not `keep` under any case of its name. A file that cannot be deleted
// stays, without a message.
void removeEarlierCopies(const std::filesystem::path& folder, const std::filesystem::path& keep) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path& file = entry.path();
        if (!sound_import::isEarlierCopy(file.filename(), keep.filename())) continue;
        std::error_code error;
        if (entry.is_regular_file(error)) std::filesystem::remove(file, error);
    }
}

}  // namespace

void SoundService::importCustomSound(const std::filesystem::path& source, ImportDone done) {
    if (!isFile(source)) {
        done(std::nullopt);
        return;
    }
    const std::filesystem::path folder =
        SettingsService::appDataDir() / sound_import::kSoundsFolder;
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / sound_import::copyFileName(source);
    // The loaded copy is held open by its player and could be neither replaced nor removed.
    _unload();
    // Copied before the earlier copies go, so that picking the current copy itself keeps it.
    if (!std::filesystem::exists(target) || !std::filesystem::equivalent(source, target)) {
        copyContent(source, target);
    }
    removeEarlierCopies(folder, target);
    preload(pathText(target), [target, done = std::move(done)] { done(target); });
}

}  // namespace lumivo
