// Both kinds of text field paint their text area in the palette's colours: the brand's, and the
// system's once high contrast is on.
#include "ui/widgets/edit_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/fake_system_colors.h"
#include "ui/brand.h"
#include "ui/font_cache.h"
#include "ui/ui_fixture.h"
#include "ui/widgets/num_field.h"
#include "ui/widgets/text_field.h"
#include "win32/message_pump.h"

namespace lumivo {
namespace {

using testing::isNear;

struct FieldKind {
    const char* name;
    std::function<std::unique_ptr<EditFrame>(HWND parent)> make;
};

// A parameterised test makes one entry's field at a time, so both can use control id 7. The empty
// text leaves no glyph that could cover the sampled pixel.
const FieldKind kKinds[] = {
    {"NumField",
     [](HWND parent) {
         return std::make_unique<NumField>(NumField::CreateArgs{parent, 7, L""});
     }},
    {"TextField",
     [](HWND parent) {
         return std::make_unique<TextField>(TextField::CreateArgs{parent, 7, L""});
     }},
};

class EditFrameTest : public testing::UiTest, public ::testing::WithParamInterface<FieldKind> {
protected:
    // The rectangle is 120 by 28 pixels at 96 DPI, which puts (60, 14) in its middle.
    EditFrameTest() { field->place({20, 20, 140, 48}, 96); }

    // The colour of the text area's middle, once the screen shows `wanted` there.
    std::uint32_t textAreaShows(std::uint32_t wanted) {
        std::uint32_t shown = 0;
        // The repaint sits inside the polled condition, so every try reads the screen after a
        // fresh paint. When the wait gives up, the last colour seen is still returned for the
        // caller to compare and print.
        win32::testing::pumpUntil([&] {
            ::RedrawWindow(field->window(), nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            shown = testing::Picture::fromScreen(field->window()).at(60, 14);
            return isNear(shown, wanted, 2);
        });
        return shown;
    }

    // Declared before the field so that the fake colours are in place while the field is made, and
    // outlast it.
    testing::FakeSystemColors system;
    std::unique_ptr<EditFrame> field = GetParam().make(host.window());
};

TEST_P(EditFrameTest, PaintsTheTextAreaInThePalettesPanelColour) {
    EXPECT_TRUE(isNear(textAreaShows(Brand::panel & 0xFFFFFF), Brand::panel & 0xFFFFFF, 2));

    system.highContrast = true;
    // The same field stays alive across the switch, so its next paint has to pick up the refreshed
    // palette.
    ASSERT_TRUE(Palette::refresh());
    const std::uint32_t window = system[COLOR_WINDOW];
    EXPECT_TRUE(isNear(textAreaShows(window), window, 2))
        << std::hex << textAreaShows(window) << " not " << window;
}

// A hidden page lets the shared font cache go; the edit must not be left with a deleted font.
TEST_P(EditFrameTest, KeepsAFontOfItsOwnWhenThePagesFontsAreLetGo) {
    FontCache::shared().font(Brand::mono(12), 96);
    FontCache::shared().clear();
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(field->edit(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(::GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << "the edit's font was deleted";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditFrameTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumivo
