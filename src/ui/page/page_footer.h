#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "ui/widgets/flat_button.h"

namespace lumivo {

class Painter;
struct PageModel;

// The bottom of the page: the hotkey's caption, and QUIT, OPTIONS, HISTORY, Privacy, Terms and
// the UPDATE that shows while a newer release is offered.
class PageFooter {
public:
    // What each button does.
    struct Actions {
        std::function<void()> quit;
        std::function<void()> options;
        std::function<void()> history;
        std::function<void()> privacy;
        std::function<void()> terms;
        std::function<void()> update;
    };

    // Creates the footer's buttons in `page`, in reading order.
    PageFooter(HWND page, Actions actions);

    void layout(UINT dpi);
    void paint(Painter& painter) const;
    void sync(const PageModel& model);

private:
    std::unique_ptr<FlatButton> _quitButton;
    std::unique_ptr<FlatButton> _optionsButton;
    std::unique_ptr<FlatButton> _historyButton;
    std::unique_ptr<FlatButton> _privacyButton;
    std::unique_ptr<FlatButton> _termsButton;
    std::unique_ptr<FlatButton> _updateButton;
};

}  // namespace lumivo
