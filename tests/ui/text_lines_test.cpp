/*
 * Checks line wrapping against a table of texts and expected lines, with a measuring function that
 * makes every character one unit wide so that the results do not depend on a font.
 */
#include "ui/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivo {
namespace {

// Blanks at a break vanish, leading ones stay. "stay lit stay" would be 13 wide, so it breaks
// after 8. A word over 10 is cut at 10. A final line feed adds an empty line.
TEST(WrapLines, BreaksAtLineFeedsAndAfterTheLastWordThatFits) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> lines;  // at a width of 10 characters
    } cases[] = {
        {L"stay lit", {L"stay lit"}},
        {L"0123456789", {L"0123456789"}},
        {L"stay lit stay unlocked", {L"stay lit", L"stay", L"unlocked"}},
        {L"stay lit    stay", {L"stay lit", L"stay"}},
        {L"  indented", {L"  indented"}},
        {L"abcdefghijklmnop", {L"abcdefghij", L"klmnop"}},
        {L"ab abcdefghijkl", {L"ab", L"abcdefghij", L"kl"}},
        {L"one\ntwo\r\nthree", {L"one", L"two", L"three"}},
        {L"one\n\ntwo\n", {L"one", L"", L"two", L""}},
        {L"", {L""}},
    };
    const TextWidth oneUnitEach = [](std::wstring_view text) {
        return static_cast<int>(text.size());
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> lines;
        for (const std::wstring_view line : wrapLines(c.text, 10, oneUnitEach)) {
            lines.emplace_back(line);
        }
        EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(std::wstring(c.text));
    }
}

}  // namespace
}  // namespace lumivo
