#include "core/page/page_model.h"

#include <cctype>

#include "core/session/status_display.h"

namespace lumivo {

namespace {

std::string upperCase(std::string text) {
    // toupper is undefined for negative values, which a signed char would give for non-ASCII
    // bytes.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

ManagedControl nudgeControl(const EffectivePolicies& policies) {
    if (policies.cursorNudgeDisabled()) return {true, tr(kManagedNoteText)};
    if (!policies.nudgeIntervalNarrowed()) return {};
    const NudgeIntervalRange range = policies.nudgeIntervalRange();
    return {false, fill(tr("Managed by your organization: {min}-{max} s"),
                        {{"min", std::to_string(range.min)}, {"max", std::to_string(range.max)}})};
}

ManagedControl autoOffControl(const EffectivePolicies& policies) {
    if (!policies.maxSessionMinutes) return {};
    return {false, fill(tr("Managed by your organization: at most {minutes} min"),
                        {{"minutes", std::to_string(*policies.maxSessionMinutes)}})};
}

}  // namespace

PageModel pageModelOf(const PageInputs& inputs, const AppSettings& settings,
                      const EffectivePolicies& policies) {
    PageModel model;
    model.status = statusDisplayText(inputs.status);
    model.on = inputs.status.rfind("ON", 0) == 0;
    model.powerLine = upperCase(inputs.powerLine);
    // Beside the power source, where the user looks for what keeps the PC going.
    if (!policies.keepDisplayOn.value_or(settings.keepDisplayOn)) {
        model.powerLine = fill(tr("{power} - DISPLAY MAY SLEEP"), {{"power", model.powerLine}});
    }
    model.taskLine = inputs.taskLine;
    model.nudge = nudgeControl(policies);
    model.autoOff = autoOffControl(policies);
    const std::optional<bool> forced = policies.startWithWindows;
    model.startWithWindows = forced ? ManagedControl{true, tr(kManagedNoteText)} : ManagedControl{};
    model.startWithWindowsValue = forced.value_or(settings.startWithWindows);
    model.batteryAutoOff = settings.batteryAutoOffEnabled;
    model.batteryPercentEnabled = settings.batteryAutoOffEnabled;
    const bool soundFile = !settings.customSoundPath.empty();
    model.timerSound = settings.soundEnabled;
    model.soundFile = settings.customSoundPath;
    model.clearSoundEnabled = soundFile;
    model.testSoundEnabled = settings.soundEnabled || soundFile;
    model.testSoundLabel = inputs.soundPlaying ? tr("STOP") : tr("TEST");
    model.updateOffered = inputs.updateAvailable && !policies.updatesDisabled();
    return model;
}

}  // namespace lumivo
