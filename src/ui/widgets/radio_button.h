#pragma once

#include <functional>
#include <string>

#include "ui/widgets/widget.h"

namespace lumivo {

class Painter;

// One choice of a group, drawn as a ring and its label: choosing it (a click anywhere on it,
// Space while focused, a screen reader's default action) calls onChosen; the arrow keys call
// onArrow to move to a neighbour. Like the pill, it never checks itself: the owner does, with
// setChecked. Only the checked choice of a group is a Tab stop, so that Tab enters the group at
// the chosen one. onChosen and onArrow may destroy the button.
class RadioButton final : public Widget {
public:
    struct CreateArgs {
        HWND parent{};
        int id{};
        std::wstring label;
        std::wstring group;  // what the choice is about; screen readers read it as the description
        bool checked{};
    };
    explicit RadioButton(const CreateArgs& args);

    bool checked() const { return _checked; }
    void setChecked(bool checked);
    // The width that shows the ring and the whole label.
    int naturalWidth96(const Painter& painter) const;

    std::function<void()> onChosen;
    std::function<void(bool forwards)> onArrow;

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc) override;
    void _choose();
    void _onKeyDown(WPARAM key, LPARAM flags);

    std::wstring _label;
    std::wstring _group;
    bool _checked = false;
};

}  // namespace lumivo
