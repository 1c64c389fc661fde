/*
 * Checks that a number field lets only the digits 0 to 9 in, whether typed or pasted, and that it
 * paints and centres itself as a framed edit control. The filter is tested first as a plain
 * function, then through messages sent to the inner edit window. The field has two windows: the
 * outer frame, which is placed, enabled and given the focus, and the edit inside it, which
 * receives the characters.
 */
#include "ui/widgets/num_field.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/brand.h"
#include "ui/ui_fixture.h"

namespace lumivo {
namespace {

using testing::isNear;

TEST(DigitsOnly, KeepsTheDigitsZeroToNineInTheirOrder) {
    const struct {
        std::wstring_view text;
        std::wstring_view digits;
    } cases[] = {
        {L"", L""},         {L"120", L"120"},       {L"a1b2", L"12"},
        {L" 4 5\t", L"45"}, {L"-7", L"7"},          {L"12.5", L"125"},
        {L"1e3", L"13"},    {L"\u0661\u0662", L""},  // Arabic-Indic digits are not 0-9
        {L"\uFF13", L""},                            // nor is a full-width 3
        {L"abc", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digitsOnly(c.text), c.digits) << std::wstring(c.text).size();
    }
}

class NumFieldTest : public testing::UiTest {
protected:
    // The field is 72 by 28 pixels at 96 DPI, so its middle is (36, 14) and its last row is 27.
    NumFieldTest() { field.place({20, 20, 92, 48}, 96); }

    // The characters go straight to the edit's window procedure, so no focus or message loop is
    // needed and the text is up to date on return.
    void type(std::wstring_view keys) {
        for (const wchar_t key : keys) ::SendMessageW(field.edit(), WM_CHAR, key, 1);
    }
    // From 0 to -1 selects the whole text, so the next input replaces the initial 20 instead of
    // adding to it.
    void selectAll() { ::SendMessageW(field.edit(), EM_SETSEL, 0, -1); }

    NumField field{{host.window(), 7, L"20"}};
};

TEST_F(NumFieldTest, TypedCharactersOtherThanDigitsNeverArrive) {
    selectAll();
    type(L"4a-5 .x");
    EXPECT_EQ(field.text(), L"45");

    // Backspace also arrives as WM_CHAR, so a filter that dropped everything but digits would
    // break it.
    type(L"\b");
    EXPECT_EQ(field.text(), L"4") << "Backspace keeps working";
}

TEST_F(NumFieldTest, PastingKeepsOnlyTheDigitsInTheirOrder) {
    selectAll();
    testing::setClipboardText(L"a1b2");
    ::SendMessageW(field.edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(field.text(), L"12");

    ::SendMessageW(field.edit(), EM_SETSEL, 1, 1);
    // The caret stands after the 1 of 12 and only the 9 survives the filter, which gives 1, 9, 2.
    testing::setClipboardText(L"x9 y");
    ::SendMessageW(field.edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(field.text(), L"192") << "inserted at the caret";

    selectAll();
    // With no digits left the paste must still delete the selection; skipping an empty paste would
    // leave 192 in place.
    testing::setClipboardText(L"none");
    ::SendMessageW(field.edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(field.text(), L"") << "a paste replaces the selection, here with nothing";
}

TEST_F(NumFieldTest, KeepsNoLengthLimitAndTheTextItWasGiven) {
    const std::wstring many(200, L'9');
    selectAll();
    type(many);
    EXPECT_EQ(field.text(), many);

    // Leading zeros stay: the text is kept as characters and not passed through a number.
    field.setText(L"007");
    EXPECT_EQ(field.text(), L"007") << "the page never has its text rewritten";
}

TEST_F(NumFieldTest, ADisabledFieldCannotTakeInput) {
    field.setEnabled(false);
    EXPECT_FALSE(::IsWindowEnabled(field.edit()));
    ::SetFocus(field.window());
    EXPECT_NE(::GetFocus(), field.edit());

    field.setEnabled(true);
    EXPECT_TRUE(::IsWindowEnabled(field.edit()));
    ::SetFocus(field.window());
    EXPECT_EQ(::GetFocus(), field.edit()) << "the frame hands the focus to the text";
}

TEST_F(NumFieldTest, CentresTheTextVerticallyOnPanelWithABorder) {
    RECT frame{};
    RECT text{};
    ::GetWindowRect(field.window(), &frame);
    ::GetWindowRect(field.edit(), &text);
    // Dividing by 2.0 keeps half pixels, and the tolerance of 1 covers a spare height that cannot
    // be split evenly.
    EXPECT_NEAR((text.top + text.bottom) / 2.0, (frame.top + frame.bottom) / 2.0, 1.0);
    EXPECT_GT(text.bottom - text.top, 8) << "a line of mono 11";

    // Without text no glyph can cover the middle pixel sampled below.
    field.setText(L"");
    const testing::Picture picture(field.window());
    EXPECT_TRUE(isNear(picture.at(36, 0), Brand::border));
    EXPECT_TRUE(isNear(picture.at(36, 27), Brand::border));
    EXPECT_TRUE(isNear(picture.at(36, 14), Brand::panel)) << std::hex << picture.at(36, 14);
    EXPECT_TRUE(isNear(picture.at(2, 14), Brand::panel)) << "the frame's inside, too";
}

}  // namespace
}  // namespace lumivo
