#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace lumivo {

class DialogContent;
class Painter;
struct DialogSpec;

// Where the parts of an alert dialog go, in the owner's 96-DPI coordinates.
struct DialogLayout {
    RECT card{};
    std::optional<RECT> title;
    RECT body{};
    std::optional<RECT> progress;  // under the body, when the dialog has a progress bar
    std::optional<RECT> content;   // under the body, when the dialog has content
    std::vector<RECT> actions;     // in the order given, right-aligned in one row
};

constexpr float kDialogCornerRadius96 = 8;

// Centres a card as wide as its content needs (280 at least, never closer than 40 to the
// owner's sides) and only as tall as its content; a body too tall for the owner is cut.
// painter measures the texts; content is the dialog's own controls, if it has any.
DialogLayout layOutDialog(const DialogSpec& spec, SIZE owner96, const Painter& painter,
                          const DialogContent* content = nullptr);

}  // namespace lumivo
