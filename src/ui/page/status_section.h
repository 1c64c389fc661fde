#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "ui/widgets/flat_button.h"
#include "ui/widgets/text_label.h"

namespace lumivo {

class Painter;
struct PageModel;

// The top of the page: the status box with the power source and the session's line, and the
// button that turns a session on or off.
class StatusSection {
public:
    // Creates the section's controls in `page`, in reading order; `onToggle` runs when the
    // button is clicked.
    StatusSection(HWND page, std::function<void()> onToggle);

    void layout(UINT dpi);
    void paint(Painter& painter) const;
    void sync(const PageModel& model);

    // The page's first control: it has the keyboard while no dialog is open.
    HWND powerButton() const { return _powerButton->window(); }

private:
    std::unique_ptr<TextLabel> _powerText;
    std::unique_ptr<TextLabel> _statusText;
    std::unique_ptr<FlatButton> _powerButton;
};

}  // namespace lumivo
