#pragma once

#include <functional>
#include <string>

namespace lumivo {

class DialogStack;

// The first-run welcome: says what the program does and offers the privacy and terms pages.
// Only GOT IT closes it (the barrier does not); onClosed then runs.
void showOnboardingDialog(DialogStack& dialogs, std::function<void(const std::string& url)> openUrl,
                          std::function<void()> onClosed);

}  // namespace lumivo
