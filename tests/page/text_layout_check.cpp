/*
 * Finds layout faults by listening to the painter instead of comparing pictures. Each visible
 * window of a surface is asked to print itself into a scratch bitmap, and every text drawn
 * meanwhile is recorded in screen coordinates with its room, its ink and its window. Once all
 * windows have been painted, the records are judged for cut texts, ink outside the window and
 * overlaps. The observer is in place from construction to destruction, but texts count only while
 * a window is being painted by the check.
 */
#include "text_layout_check.h"

#include <algorithm>
#include <sstream>

#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::testing {

namespace {

// Screen coordinates are the common ground on which texts of different windows can be compared.
RECT onScreen(HWND window, RECT r) {
    // Two points, so that a window laid out right to left swaps the edges back into order.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    MapWindowPoints(window, HWND_DESKTOP, corners, 2);
    return {std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
            std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

// Where the painter puts a text of this extent in its room, as DrawText aligns it.
RECT inkOf(const DrawnText& drawn) {
    const RECT room = drawn.rect;
    // The ink is capped at the room, so a text that is too long does not also count as overlapping
    // its neighbours; the excess is reported from the extent instead.
    const LONG width = std::min(drawn.extent.cx, room.right - room.left);
    const LONG height = std::min(drawn.extent.cy, room.bottom - room.top);
    LONG left = room.left;
    if (drawn.align == TextAlign::center) left += (room.right - room.left - width) / 2;
    if (drawn.align == TextAlign::right) left = room.right - width;
    const LONG top = drawn.wrapped ? room.top : room.top + (room.bottom - room.top - height) / 2;
    return {left, top, left + width, top + height};
}

bool sameBox(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Boxes that merely share an edge do not overlap, and an empty box overlaps nothing.
bool overlap(const RECT& a, const RECT& b) {
    RECT common{};
    return IntersectRect(&common, &a, &b) != FALSE;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string quoted(const std::wstring& text) { return "\"" + win32::narrow(text) + "\""; }

// The window and its visible descendants, each before its children: a control that paints what
// its parent shows behind it then repeats texts already heard where they were first drawn.
void collectVisible(HWND window, std::vector<HWND>& windows) {
    // A hidden window hides its children too, so the whole branch is skipped.
    if (!IsWindowVisible(window)) return;
    windows.push_back(window);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        collectVisible(child, windows);
    }
}

}  // namespace

TextLayoutCheck::TextLayoutCheck(std::vector<ExpectedCut> expectedCuts)
    : _expectedCuts(std::move(expectedCuts)) {
    // The observer keeps a pointer to this object, so the object has to stay where it is until the
    // destructor takes the observer away.
    observeDrawnTexts([this](const DrawnText& drawn) { _hear(drawn); });
}

TextLayoutCheck::~TextLayoutCheck() { observeDrawnTexts({}); }

void TextLayoutCheck::_hear(const DrawnText& drawn) {
    // Texts drawn outside _paint, such as a normal repaint, have no window to be placed in and are
    // ignored.
    if (!_painting || drawn.text.empty()) return;
    RECT client{};
    GetClientRect(_painting, &client);
    Placed placed{std::wstring(drawn.text),
                  onScreen(_painting, drawn.rect),
                  onScreen(_painting, inkOf(drawn)),
                  onScreen(_painting, client),
                  drawn.extent,
                  drawn.wrapped,
                  drawn.ellipsis};
    // Only the same text in the same room is a repeat; the same words elsewhere are kept as a text
    // of their own.
    const bool heardBefore = std::any_of(_placed.begin(), _placed.end(), [&](const Placed& p) {
        return p.text == placed.text && sameBox(p.room, placed.room);
    });
    if (!heardBefore) _placed.push_back(std::move(placed));
}

void TextLayoutCheck::_paint(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const win32::UniqueDc screen(CreateCompatibleDC(nullptr));
    // At least one pixel each way, because CreateBitmap answers a zero size with a monochrome
    // bitmap.
    const win32::UniqueBitmap canvas(CreateBitmap(
        std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom), 1, 32, nullptr));
    const HGDIOBJ previous = SelectObject(screen.get(), canvas.get());
    // SendMessageW returns only after the window has handled the message, so what is heard between
    // these two assignments comes from this print.
    _painting = window;
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(screen.get()), PRF_CLIENT);
    _painting = nullptr;
    // The bitmap is destroyed before the DC, and a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(screen.get(), previous);
}

// Returns an empty string when nothing is cut. A single line is judged by width alone: 120 in a
// room of 100 is 20 px too wide. Wrapped text is judged by height alone: in a room of 40, a height
// of 41 passes and 42 is reported as 2 px.
std::string TextLayoutCheck::_cutFault(const Placed& placed) const {
    const LONG width = placed.room.right - placed.room.left;
    const LONG height = placed.room.bottom - placed.room.top;
    std::ostringstream fault;
    if (!placed.wrapped && placed.extent.cx > width) {
        fault << "wider than its place by " << placed.extent.cx - width << " px"
              << (placed.ellipsis ? " (ends in ...)" : " (cut at its edge)");
    } else if (placed.wrapped && placed.extent.cy > height + 1) {
        // paragraph() lets glyphs reach one pixel past the bottom uncut.
        fault << "taller than its place by " << placed.extent.cy - height << " px";
    }
    return fault.str();
}

bool TextLayoutCheck::_cutByDesign(const Placed& placed) const {
    // Cut by design means ended in "...", never lost at an edge.
    return placed.ellipsis &&
           std::any_of(_expectedCuts.begin(), _expectedCuts.end(),
                       [&](const ExpectedCut& cut) { return placed.text == cut.text; });
}

// The faults of the i-th text, and its overlaps with the texts after it.
void TextLayoutCheck::_addFaultsOf(std::size_t i, std::vector<std::string>& faults) const {
    const Placed& placed = _placed[i];
    if (const std::string cut = _cutFault(placed); !cut.empty() && !_cutByDesign(placed)) {
        faults.push_back(quoted(placed.text) + " is " + cut);
    }
    // As the ink never leaves its room, this catches rooms that themselves extend past the window.
    if (!inside(placed.ink, placed.window)) {
        faults.push_back(quoted(placed.text) + " reaches out of its window");
    }
    // Starting after i reports each overlapping pair once and never compares a text with itself.
    for (std::size_t j = i + 1; j < _placed.size(); ++j) {
        if (overlap(placed.ink, _placed[j].ink)) {
            faults.push_back(quoted(placed.text) + " overlaps " + quoted(_placed[j].text));
        }
    }
}

std::vector<std::string> TextLayoutCheck::faultsIn(HWND surface) {
    _placed.clear();
    std::vector<HWND> windows;
    collectVisible(surface, windows);
    // All windows are painted before any text is judged, since a text may overlap one drawn by a
    // later window.
    for (const HWND window : windows) _paint(window);

    std::vector<std::string> faults;
    for (std::size_t i = 0; i < _placed.size(); ++i) _addFaultsOf(i, faults);
    return faults;
}

}  // namespace lumivo::testing
