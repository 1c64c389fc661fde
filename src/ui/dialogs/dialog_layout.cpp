/*
 * Works out where each part of a dialog goes, without creating or moving anything. Widths come
 * first: the actions, then the card, then the text column, because the heights of the paragraphs
 * and the content are asked for at that column's width. The heights are then summed from top to
 * bottom, and the body alone gives way when the owner is short. Last, the sums become rectangles
 * on a centred card.
 */
#include "ui/dialogs/dialog_layout.h"

#include <algorithm>

#include "ui/dialogs/dialog_content.h"
#include "ui/dialogs/dialog_stack.h"
#include "ui/painter.h"

namespace lumivo {

namespace {

constexpr int kMarginX96 = 40;  // kept free between the card and the owner's edges
constexpr int kMarginY96 = 24;
constexpr int kMinCardWidth96 = 280;
constexpr int kPadding96 = 24;
constexpr int kTitleGap96 = 20;
constexpr int kBodyTopWithoutTitle96 = 20;
constexpr int kActionsPadding96 = 8;
constexpr int kActionsGap96 = 8;
constexpr int kActionHeight96 = 36;
constexpr int kActionMinWidth96 = 64;
constexpr int kActionLabelPadding96 = 8;
constexpr int kProgressGap96 = 10;
constexpr int kProgressHeight96 = 4;
constexpr int kContentGap96 = 16;

// One width per action, in the order of spec.actions, which the layout relies on when it pairs
// them by index. A label 40 wide needs 56 with its padding and is raised to 64; one 70 wide gets
// 86.
std::vector<int> actionWidths(const DialogSpec& spec, const Painter& painter) {
    std::vector<int> widths;
    for (const DialogAction& action : spec.actions) {
        const int label = static_cast<int>(painter.measure96(action.label, action.style).cx);
        widths.push_back(std::max(kActionMinWidth96, label + 2 * kActionLabelPadding96));
    }
    return widths;
}

int cardWidth(const DialogSpec& spec, SIZE owner96, const std::vector<int>& actions,
              const Painter& painter, const DialogContent* content) {
    int widest = static_cast<int>(painter.measure96(spec.body, spec.bodyStyle).cx);
    if (spec.title)
        widest = std::max<int>(widest, painter.measure96(*spec.title, spec.titleStyle).cx);
    if (content) widest = std::max(widest, content->preferredWidth96(painter));
    int row = 2 * kActionsPadding96;
    for (const int width : actions) row += width;
    if (!actions.empty()) row += kActionsGap96 * static_cast<int>(actions.size() - 1);
    const int wanted = std::max({widest + 2 * kPadding96, row, kMinCardWidth96});
    // The owner's room wins over the minimum width: an owner 300 wide leaves 220, so the card is
    // 220 and not 280. At 80 or less the margins leave nothing, and the card may use the owner's
    // full width.
    const int room = static_cast<int>(owner96.cx) - 2 * kMarginX96;
    return std::max(0, std::min<int>(wanted, room > 0 ? room : owner96.cx));
}

}  // namespace

DialogLayout layOutDialog(const DialogSpec& spec, SIZE owner96, const Painter& painter,
                          const DialogContent* content) {
    const std::vector<int> actions = actionWidths(spec, painter);
    const int width = cardWidth(spec, owner96, actions, painter, content);
    const int textWidth = std::max(0, width - 2 * kPadding96);

    const int titleHeight =
        spec.title ? painter.paragraphHeight96(*spec.title, spec.titleStyle, textWidth) : 0;
    const int bodyTop =
        spec.title ? kPadding96 + titleHeight + kTitleGap96 : kBodyTopWithoutTitle96;
    // With actions this is 24 + 36 + 16 = 76; without them only the padding stays.
    const int below = kPadding96 + (actions.empty() ? 0 : kActionHeight96 + 2 * kActionsPadding96);
    // Each optional part brings its own gap, so an absent one adds nothing.
    const int progress = spec.progress ? kProgressGap96 + kProgressHeight96 : 0;
    const int contentHeight = content ? content->height96(textWidth, painter) : 0;
    const int controls = content ? kContentGap96 + contentHeight : 0;
    const int room = std::max<int>(0, owner96.cy - 2 * kMarginY96);
    // An owner 400 high has room for 352; with no title, progress or content, the body gets at
    // most 352 - 20 - 76 = 256. It can shrink to 0, but the other parts keep their heights, so the
    // card may still exceed the room.
    const int bodyHeight = std::min(painter.paragraphHeight96(spec.body, spec.bodyStyle, textWidth),
                                    std::max(0, room - bodyTop - progress - controls - below));
    const int height = bodyTop + bodyHeight + progress + controls + below;

    DialogLayout layout;
    const int left = static_cast<int>(owner96.cx - width) / 2;
    // A card taller than its owner starts at 0 and runs over at the bottom, which keeps its title
    // in view.
    const int top = std::max<int>(0, (owner96.cy - height) / 2);
    layout.card = RECT{left, top, left + width, top + height};
    if (spec.title) {
        layout.title = RECT{left + kPadding96, top + kPadding96, left + kPadding96 + textWidth,
                            top + kPadding96 + titleHeight};
    }
    layout.body = RECT{left + kPadding96, top + bodyTop, left + kPadding96 + textWidth,
                       top + bodyTop + bodyHeight};
    if (spec.progress) {
        const int barTop = layout.body.bottom + kProgressGap96;
        layout.progress =
            RECT{layout.body.left, barTop, layout.body.right, barTop + kProgressHeight96};
    }
    if (content) {
        const int contentTop = top + bodyTop + bodyHeight + progress + kContentGap96;
        layout.content =
            RECT{layout.body.left, contentTop, layout.body.right, contentTop + contentHeight};
    }

    layout.actions.resize(actions.size());
    int right = layout.card.right - kActionsPadding96;
    const int actionTop = layout.card.bottom - kActionsPadding96 - kActionHeight96;
    // Goes from the last action to the first, so the last sits at the right edge. With right at
    // 492 and widths 64 and 80, the second spans 412 to 492 and the first 340 to 404.
    for (std::size_t i = actions.size(); i-- > 0;) {
        layout.actions[i] = RECT{right - actions[i], actionTop, right, actionTop + kActionHeight96};
        right -= actions[i] + kActionsGap96;
    }
    return layout;
}

}  // namespace lumivo
