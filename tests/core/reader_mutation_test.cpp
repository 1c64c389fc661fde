// Damaged settings and history files, made by mutating valid ones with fixed seeds, are read
// through the real services: nothing crashes, nothing escapes load(), and load() leaves the file
// as it was (apart from the one rewrite it makes on purpose).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/services/analytics_service.h"
#include "core/services/json_values.h"
#include "core/services/settings_service.h"
#include "support/default_settings_file.h"
#include "support/file_bytes.h"
#include "support/manual_clock.h"
#include "support/temp_profile.h"

namespace lumivo {
namespace {

using nlohmann::ordered_json;
using testing::readBytes;
using testing::writeBytes;

constexpr int kRounds = 2000;

const std::array<std::string, 3> kSettingsTexts = {
    testing::kDefaultSettingsFile,
    R"({"interval_seconds": 45.5, "timed_minutes": 90, "start_with_windows": true,
 "custom_sound_path": "C:\\Users\\Zo\u00eb\\M\u00fasica\\\u2615.mp3", "pomodoro_enabled": true,
 "theme_mode": "light", "ui_density": 3, "future": {"nested": [1, 2, {"deeper": null}]}})",
    R"({"task_minutes": -7, "battery_threshold_percent": 0, "hotkey_enabled": null})",
};

const std::array<std::string, 3> kHistoryTexts = {
    R"({
  "sessions": [
    {
      "started_at": "2025-03-01T09:30:05.123",
      "ended_at": "2025-03-01T10:00:05.123456",
      "minutes": 30
    },
    {
      "started_at": "2025-03-01T09:30:05.123Z",
      "ended_at": "2025-03-01T10:45:00+01:00",
      "minutes": 14.9
    },
    {
      "started_at": "2025-03-02 08:00",
      "ended_at": "2025-03-02",
      "minutes": null
    }
  ]
})",
    R"({"sessions": [{"started_at": "2024-02-29T23:59:59.999999-0230",
 "ended_at": "2024-03-01T00:00:00,5z", "note": "x"}], "version": 1})",
    R"({"sessions": [{"started_at": "20250301T093005.250+0100", "ended_at": "20250301T1000Z",
 "minutes": 29}, {"started_at": 20250302, "ended_at": "20250302T080000", "minutes": 480}]})",
};

// Small damage of the kinds files really suffer, plus values chosen to hit conversion limits.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : _random(seed) {}

    std::string mutate(std::string text) {
        const int steps = 1 + static_cast<int>(below(2));
        for (int i = 0; i < steps; ++i) mutateOnce(text);
        return text;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : _random() % n; }

    void mutateOnce(std::string& text) {
        const std::size_t at = below(text.size() + 1);
        switch (below(10)) {
            case 0:  // one flipped bit
                if (!text.empty()) text[at % text.size()] ^= static_cast<char>(1 << below(8));
                break;
            case 1:  // a stray byte
                text.insert(at, 1, static_cast<char>(below(256)));
                break;
            case 2:  // lost bytes
                text.erase(at, 1 + below(8));
                break;
            case 3:  // cut short
                text.resize(at);
                break;
            case 4:  // a token dropped in
                text.insert(at, token());
                break;
            case 5:  // a stretch repeated
                text.insert(at, text.substr(below(text.size() + 1), below(40)));
                break;
            default:  // a value of a new type or size, in a file that often stays valid JSON
                replaceValue(text, at);
                break;
        }
    }

    // The value after the first colon from `at` on (or from the start) becomes a token.
    void replaceValue(std::string& text, std::size_t at) {
        std::size_t colon = text.find(':', at);
        if (colon == std::string::npos) colon = text.find(':');
        if (colon == std::string::npos) return;
        const std::size_t begin = colon + 1;
        std::size_t end = begin;
        if (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size() && text[end] == '"') {
            end = text.find('"', end + 1);
            end = end == std::string::npos ? text.size() : end + 1;
        } else {
            end = text.find_first_of(",}\n", end);
            if (end == std::string::npos) end = text.size();
        }
        text.replace(begin, end - begin, " " + token());
    }

    std::string token() {
        // clang-format off
        static const std::array<const char*, 26> kTokens = {
            "null", "[]", "{}", "\"x\"", "1e999", "-1e999", "-0", "-0.0", "1e300", "-1e300",
            "18446744073709551616", "9223372036854775808", "-9223372036854775809", "true",
            "false", "12.9", "\"\\u0000\"", "\"\\ud800\"", "\xff", "\"\xc3\"", ",", ":",
            "\"2025-02-30T00:00:00Z\"", "\"9999-12-31T23:59:59.999999Z\"",
            "\"2025-03-01T09:30:05.1234567+23:59\"", "\"\\\\\\\"\""};
        // clang-format on
        switch (below(10)) {
            case 0: {  // deep nesting, closed or not
                const std::size_t depth = 1000 + below(20000);
                const bool objects = below(2) == 0;
                std::string nested;
                for (std::size_t i = 0; i < depth; ++i) nested += objects ? "{\"a\":" : "[";
                if (below(2) == 0) {
                    nested += "1";
                    for (std::size_t i = 0; i < depth; ++i) nested += objects ? "}" : "]";
                }
                return nested;
            }
            default:
                return kTokens[below(kTokens.size())];
        }
    }

    std::mt19937 _random;
};

class ReaderMutationTest : public ::testing::Test {
protected:
    std::filesystem::path fileNamed(const char* name) const { return _profile.dataDir() / name; }

    void SetUp() override { std::filesystem::create_directories(_profile.dataDir()); }

    testing::TempProfile _profile;
};

// What a correct load() makes of the text: the settings it holds, when they can be read.
std::optional<AppSettings> settingsIn(const std::string& text) {
    const auto json = decodeJsonText(text);
    try {
        return AppSettings::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TEST_F(ReaderMutationTest, DamagedSettingsFiles) {
    const auto file = fileNamed("settings.json");
    int rewrites = 0;
    for (int seed = 1; seed <= kRounds; ++seed) {
        Mutator mutator(static_cast<std::uint32_t>(seed));
        const std::string text = mutator.mutate(kSettingsTexts[seed % kSettingsTexts.size()]);
        writeBytes(file, text);
        SCOPED_TRACE("seed " + std::to_string(seed));

        SettingsService service;
        ASSERT_NO_THROW(service.load());

        AppSettings expected = settingsIn(text).value_or(AppSettings{});
        const bool forcedOff = std::exchange(expected.pomodoroEnabled, false);
        ASSERT_EQ(service.settings, expected);
        const std::string after = readBytes(file);
        if (forcedOff) {
            ++rewrites;
            ASSERT_EQ(after, encodeJsonText(service.settings.toJson()));
        } else {
            ASSERT_EQ(after, text);
        }
    }
    // Seeds that keep pomodoro on, and so exercise the rewrite, are part of the mix.
    EXPECT_GT(rewrites, 0);
}

TEST_F(ReaderMutationTest, DamagedHistoryFiles) {
    const auto file = fileNamed("analytics.json");
    const auto aside = fileNamed("analytics.json.bad");
    testing::ManualClock clock;
    for (int seed = 1; seed <= kRounds; ++seed) {
        Mutator mutator(static_cast<std::uint32_t>(seed));
        const std::string text = mutator.mutate(kHistoryTexts[seed % kHistoryTexts.size()]);
        writeBytes(file, text);
        std::filesystem::remove(aside);
        SCOPED_TRACE("seed " + std::to_string(seed));

        AnalyticsService history(clock);
        ASSERT_NO_THROW(history.load());
        ASSERT_EQ(readBytes(file), text);

        // Now and then a session follows: whatever was not read must survive beside the file.
        if (seed % 8 == 0) {
            history.sessionStarted();
            clock.advance(std::chrono::minutes(3));
            ASSERT_NO_THROW(history.sessionEnded());
            if (std::filesystem::exists(aside)) {
                ASSERT_EQ(readBytes(aside), text);
            }
            const auto written = ordered_json::parse(readBytes(file));
            ASSERT_EQ(written.at("sessions").size(), history.sessions.size());
        }
    }
}

}  // namespace
}  // namespace lumivo
