#include "ui/options/rules_section.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/translation.h"
#include "core/rules/rule_settings.h"
#include "ui/options/days_row.h"
#include "ui/options/field_row.h"
#include "ui/options/switch_row.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

namespace ids = rules_ids;
using Services = std::shared_ptr<RulesSectionServices>;

constexpr int kTimeWidth96 = 64;
constexpr int kNumberWidth96 = 72;
constexpr int kProgramsWidth96 = 200;

// An equal value returns before save(), so confirming an unedited field writes nothing. The new
// value goes into the settings first because save() takes no argument and works on what is there;
// a false result puts the copy back. Value is deduced from both arguments, so the value's type
// must match the member's exactly.
template <class Value>
void change(RulesSectionServices& services, Value RuleSettings::*field, Value value) {
    RuleSettings& rules = services.rules;
    const Value before = rules.*field;
    if (value == before) return;
    rules.*field = std::move(value);
    if (!services.save()) rules.*field = before;
}

// Accepts whole numbers from 0 to max, both included, with spaces around them. For " 42 " first is
// 1 and last is 3, so only the digits are parsed. Blank text, a leading plus and a number too
// large for 64 bits give nullopt.
std::optional<std::int64_t> typedNumber(const std::wstring& typed, std::int64_t max) {
    const std::string text = win32::narrow(typed);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ') + 1;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + last, number);
    // from_chars stops without an error at the first character it cannot use: 12x would pass as 12
    // if end were not compared. -1 parses too, so the sign needs its own test.
    if (error != std::errc{} || end != text.data() + last || number < 0 || number > max)
        return std::nullopt;
    return number;
}

std::unique_ptr<FormRow> switchRow(HWND dialog, const Services& services, int id,
                                   std::string_view label, bool RuleSettings::*field) {
    return std::make_unique<SwitchRow>(
        dialog, id, win32::widen(tr(label)), [services, field] { return services->rules.*field; },
        [services, field](bool value) { change(*services, field, value); });
}

FieldRow::Field timeField(const Services& services, int id, std::string_view name,
                          std::string RuleSettings::*field) {
    return {id, win32::widen(tr(name)), kTimeWidth96,
            [services, field] { return win32::widen(services->rules.*field); },
            [services, field](const std::wstring& typed) {
                if (auto time = typedTimeOfDay(win32::narrow(typed)))
                    change(*services, field, std::move(*time));
            }};
}

std::unique_ptr<FormRow> timeRangeRow(HWND dialog, const Services& services) {
    return std::make_unique<FieldRow>(
        dialog, win32::widen(tr("From, to")),
        std::vector<FieldRow::Field>{
            timeField(services, ids::kFromField, translatable("From (HH:MM)"),
                      &RuleSettings::scheduleFrom),
            timeField(services, ids::kToField, translatable("To (HH:MM)"),
                      &RuleSettings::scheduleTo)});
}

std::unique_ptr<FormRow> numberRow(HWND dialog, const Services& services, int id,
                                   std::string_view label, std::int64_t RuleSettings::*field,
                                   std::int64_t max) {
    const std::wstring shown = win32::widen(tr(label));
    return std::make_unique<FieldRow>(
        dialog, shown,
        std::vector<FieldRow::Field>{
            {id, shown, kNumberWidth96,
             [services, field] { return std::to_wstring(services->rules.*field); },
             [services, field, max](const std::wstring& typed) {
                 if (auto number = typedNumber(typed, max)) change(*services, field, *number);
             }}});
}

// Each change rebuilds the list from the seven weekday names, so a duplicate or unknown name in
// the stored list drops out then.
std::unique_ptr<FormRow> daysRow(HWND dialog, const Services& services) {
    const auto ticked = [services](int weekday) {
        const auto& days = services->rules.scheduleDays;
        return std::find(days.begin(), days.end(), weekdayName(weekday)) != days.end();
    };
    return std::make_unique<DaysRow>(
        dialog, ids::kFirstDay, ticked, [services, ticked](int weekday, bool tick) {
            // Kept in week order, so the file reads as a week.
            std::vector<std::string> days;
            for (int day = 0; day < 7; ++day) {
                // The tapped day takes the requested state, the others their stored one: with 0
                // and 4 stored, ticking 2 gives 0, 2, 4.
                if (day == weekday ? tick : ticked(day)) days.emplace_back(weekdayName(day));
            }
            change(*services, &RuleSettings::scheduleDays, std::move(days));
        });
}

std::unique_ptr<FormRow> programsRow(HWND dialog, const Services& services) {
    return std::make_unique<FieldRow>(
        dialog, win32::widen(tr("Names")),
        std::vector<FieldRow::Field>{
            {ids::kAppsField, win32::widen(tr("Program names, commas between")), kProgramsWidth96,
             [services] { return win32::widen(programListText(services->rules.apps)); },
             [services](const std::wstring& typed) {
                 change(*services, &RuleSettings::apps, typedProgramList(win32::narrow(typed)));
             }}});
}

}  // namespace

std::vector<FormSection> ruleSections(HWND dialog, RulesSectionServices services) {
    const auto shared = std::make_shared<RulesSectionServices>(std::move(services));
    std::vector<FormSection> sections;

    FormSection schedule{win32::widen(tr("SCHEDULE")), {}};
    schedule.rows.push_back(switchRow(dialog, shared, ids::kScheduleToggle,
                                      translatable("Keep awake on a schedule"),
                                      &RuleSettings::scheduleEnabled));
    schedule.rows.push_back(daysRow(dialog, shared));
    schedule.rows.push_back(timeRangeRow(dialog, shared));
    sections.push_back(std::move(schedule));

    FormSection programs{win32::widen(tr("PROGRAMS")), {}};
    programs.rows.push_back(switchRow(dialog, shared, ids::kAppsToggle,
                                      translatable("Keep awake while one runs"),
                                      &RuleSettings::appsEnabled));
    programs.rows.push_back(programsRow(dialog, shared));
    sections.push_back(std::move(programs));

    FormSection activity{win32::widen(tr("ACTIVITY")), {}};
    activity.rows.push_back(switchRow(dialog, shared, ids::kActivityToggle,
                                      translatable("Keep awake while busy"),
                                      &RuleSettings::activityEnabled));
    activity.rows.push_back(numberRow(
        dialog, shared, ids::kNetworkField, translatable("Network KB/s above"),
        &RuleSettings::networkKilobytesPerSecond, RuleSettings::kMaxNetworkKilobytesPerSecond));
    activity.rows.push_back(numberRow(dialog, shared, ids::kCpuField,
                                      translatable("Processor % above"), &RuleSettings::cpuPercent,
                                      100));
    activity.rows.push_back(numberRow(dialog, shared, ids::kQuietField,
                                      translatable("Then quiet minutes"),
                                      &RuleSettings::quietMinutes, RuleSettings::kMaxQuietMinutes));
    sections.push_back(std::move(activity));

    FormSection power{win32::widen(tr("ALL RULES")), {}};
    power.rows.push_back(switchRow(dialog, shared, ids::kOnlyOnAcToggle,
                                   translatable("Only on AC power"), &RuleSettings::onlyOnAc));
    sections.push_back(std::move(power));
    return sections;
}

}  // namespace lumivo
