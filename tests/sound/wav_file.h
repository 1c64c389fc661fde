/*
 * Builds a complete sine-wave WAV in memory and writes it in one go, so that both size fields of
 * the header can be taken from the finished sample data.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumivo::testing {

// A short PCM WAV file (8 kHz, 16-bit mono, an A at 440 Hz) that the test writes itself.
inline void writeWav(const std::filesystem::path& file, double seconds = 0.5) {
    constexpr std::uint32_t kRate = 8000;
    const auto samples = static_cast<std::uint32_t>(seconds * kRate);
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto value =
            static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
        data += static_cast<char>(value & 0xFF);
        data += static_cast<char>((value >> 8) & 0xFF);
    }
    const auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    const auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // 36 counts the header bytes after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data chunk's head. The default half second gives 4000 samples, 8000 data bytes and 8036
    // here.
    std::string wav = "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE";
    wav +=
        "fmt " + le32(16) + le16(1) + le16(1) + le32(kRate) + le32(kRate * 2) + le16(2) + le16(16);
    wav += "data" + le32(static_cast<std::uint32_t>(data.size())) + data;
    std::ofstream(file, std::ios::binary) << wav;
}

}  // namespace lumivo::testing
