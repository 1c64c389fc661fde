#include "core/page/page_model.h"

#include <cctype>

namespace lumivo {

namespace {

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

ManagedControl nudgeControl(const EffectivePolicies& policies) {
    if (policies.cursorNudgeDisabled()) return {true, kManagedNoteText};
    if (!policies.nudgeIntervalNarrowed()) return {};
    const NudgeIntervalRange range = policies.nudgeIntervalRange();
    return {false, std::string(kManagedNoteText) + ": " + std::to_string(range.min) + "-" +
                       std::to_string(range.max) + " s"};
}

ManagedControl autoOffControl(const EffectivePolicies& policies) {
    if (!policies.maxSessionMinutes) return {};
    return {false, std::string(kManagedNoteText) + ": at most " +
                       std::to_string(*policies.maxSessionMinutes) + " min"};
}

}  // namespace

PageModel pageModelOf(const PageInputs& inputs, const AppSettings& settings,
                      const EffectivePolicies& policies) {
    PageModel model;
    model.status = inputs.status;
    model.on = inputs.status.rfind("ON", 0) == 0;
    model.powerLine = upperCase(inputs.powerLine);
    // Beside the power source, where the user looks for what keeps the PC going.
    if (!policies.keepDisplayOn.value_or(settings.keepDisplayOn)) {
        model.powerLine += " - DISPLAY MAY SLEEP";
    }
    model.taskLine = inputs.taskLine;
    model.nudge = nudgeControl(policies);
    model.autoOff = autoOffControl(policies);
    const std::optional<bool> forced = policies.startWithWindows;
    model.startWithWindows = forced ? ManagedControl{true, kManagedNoteText} : ManagedControl{};
    model.startWithWindowsValue = forced.value_or(settings.startWithWindows);
    model.batteryAutoOff = settings.batteryAutoOffEnabled;
    model.batteryPercentEnabled = settings.batteryAutoOffEnabled;
    const bool soundFile = !settings.customSoundPath.empty();
    model.timerSound = settings.soundEnabled;
    model.soundFile = settings.customSoundPath;
    model.clearSoundEnabled = soundFile;
    model.testSoundEnabled = settings.soundEnabled || soundFile;
    model.testSoundLabel = inputs.soundPlaying ? "STOP" : "TEST";
    model.updateOffered = inputs.updateAvailable && !policies.updatesDisabled();
    return model;
}

}  // namespace lumivo
