#pragma once

#include <windows.h>

namespace lumivo::page_layout {

// The page in 96-DPI units of the 380 x 620 client area; scaled in one place by the painter.
constexpr int kWidth = 380;
constexpr int kHeight = 620;
constexpr int kStripeWidth = 5;
constexpr int kPadding = 10;
constexpr int kLeft = kStripeWidth + kPadding;
constexpr int kRight = kWidth - kPadding;

constexpr RECT kCard{kStripeWidth, 0, kWidth, kHeight};
constexpr RECT kLogo{kLeft, 12, kLeft + 22, 34};
constexpr RECT kTitle{kLeft + 30, 10, kRight, 24};
constexpr RECT kTagline{kLeft + 30, 24, kRight, 35};

constexpr RECT kStatusBox{kLeft, 44, kRight, 88};
constexpr RECT kPowerLine{kLeft + 8, 50, kRight - 8, 62};
constexpr RECT kStatusLine{kLeft + 8, 64, kRight - 8, 82};

constexpr RECT kPowerButton{kLeft, 96, kRight, 128};

// A captioned panel: caption, then rows of kRowHeight with kRowGap between them.
constexpr int kPanelPadding = 8;
constexpr int kCaptionHeight = 14;
constexpr int kRowHeight = 28;
constexpr int kRowGap = 2;
constexpr int kControlsRows = 6;
constexpr int kControlsTop = 136;
constexpr int kControlsBottom = kControlsTop + kPanelPadding + kCaptionHeight + 4 +
                                kControlsRows * kRowHeight + (kControlsRows - 1) * kRowGap +
                                kPanelPadding;
constexpr RECT kControlsPanel{kLeft, kControlsTop, kRight, kControlsBottom};
constexpr int kNumFieldWidth = 72;
constexpr int kManagedNoteHeight = 11;  // the line under a row's label that names a policy
constexpr int kPillWidth = 64;

// The footer, bottom up: a row of text buttons 24 high under a one-line caption.
constexpr RECT kFooterRow{kLeft, kHeight - kPadding - 24, kRight, kHeight - kPadding};
constexpr RECT kFooterCaption{kLeft, kFooterRow.top - 16, kRight, kFooterRow.top - 2};

// The row'th row of a panel whose top is panelTop: the label's and the control's boxes.
constexpr RECT panelCaption(RECT panel) {
    return RECT{panel.left + kPanelPadding, panel.top + kPanelPadding, panel.right - kPanelPadding,
                panel.top + kPanelPadding + kCaptionHeight};
}
constexpr RECT panelRow(RECT panel, int row) {
    const int top = panel.top + kPanelPadding + kCaptionHeight + 4 + row * (kRowHeight + kRowGap);
    return RECT{panel.left + kPanelPadding, top, panel.right - kPanelPadding, top + kRowHeight};
}
constexpr RECT rowControl(RECT row, int width) {
    return RECT{row.right - width, row.top, row.right, row.bottom};
}
constexpr RECT rowLabel(RECT row, int controlWidth) {
    return RECT{row.left, row.top, row.right - controlWidth - 8, row.bottom};
}

// The task timer panel under the controls panel, only as tall as its content: the line with the
// sound file's name is there only while a sound file is set.
constexpr int kTaskTimerTop = kControlsBottom + 8;
constexpr int kTaskStatusHeight = 13;
constexpr int kSoundFileGap = 1;
constexpr int kSoundFileHeight = 10;
constexpr int kTaskLinesGap = 2;
constexpr int kMiniButtonHeight = 22;
constexpr int kMiniButtonGap = 3;
constexpr int kButtonRowGap = 4;
constexpr int kStartTaskHeight = 28;

struct TaskTimerLayout {
    RECT panel;
    RECT statusLine;
    RECT soundFileLine;  // empty without a sound file
    RECT minutesRow;
    RECT timerSoundRow;
    RECT soundButtonsRow;
    RECT taskButtonsRow;
};

constexpr TaskTimerLayout taskTimerLayout(bool withSoundFile) {
    TaskTimerLayout layout{};
    const int left = kLeft + kPanelPadding;
    const int right = kRight - kPanelPadding;
    int y = kTaskTimerTop + kPanelPadding + kCaptionHeight + 4;
    const auto take = [&](int height) {
        const RECT r{left, y, right, y + height};
        y += height;
        return r;
    };
    layout.statusLine = take(kTaskStatusHeight);
    if (withSoundFile) {
        y += kSoundFileGap;
        layout.soundFileLine = take(kSoundFileHeight);
    }
    y += kTaskLinesGap;
    layout.minutesRow = take(kRowHeight);
    y += kRowGap;
    layout.timerSoundRow = take(kRowHeight);
    y += kButtonRowGap;
    layout.soundButtonsRow = take(kMiniButtonHeight);
    y += kButtonRowGap;
    layout.taskButtonsRow = take(kStartTaskHeight);
    layout.panel = RECT{kLeft, kTaskTimerTop, kRight, y + kPanelPadding};
    return layout;
}

static_assert(taskTimerLayout(true).panel.bottom + 8 <= kFooterCaption.top,
              "the task timer panel must leave room for the footer");

}  // namespace lumivo::page_layout
