#include "ui/drawn_text.h"

#include <utility>

namespace lumivo {

namespace {

DrawnTextObserver& observer() {
    static DrawnTextObserver listening;
    return listening;
}

}  // namespace

void observeDrawnTexts(DrawnTextObserver listener) { observer() = std::move(listener); }

bool drawnTextsObserved() { return static_cast<bool>(observer()); }

void reportDrawnText(const DrawnText& drawn) {
    if (observer()) observer()(drawn);
}

}  // namespace lumivo
