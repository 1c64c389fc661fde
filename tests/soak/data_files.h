#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/services/app_settings.h"
#include "core/services/session_record.h"

namespace lumivo::testing {

// Whether "settings.json" is one whole JSON object with all its keys in their order,
// holding `expected`.
::testing::AssertionResult settingsFileHolds(const std::filesystem::path& file,
                                             const AppSettings& expected);

// Whether "analytics.json" is one whole JSON object {"sessions": [...]} whose records have the
// three keys in their order and are `expected`, in the same order.
::testing::AssertionResult historyFileHolds(const std::filesystem::path& file,
                                            const std::vector<SessionRecord>& expected);

}  // namespace lumivo::testing
