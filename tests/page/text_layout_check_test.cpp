// The layout check itself, over a window that paints texts placed to show each fault it must
// find, and the ones it must let be.
#include "text_layout_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/brand.h"
#include "ui/painter.h"
#include "win32/unique_handle.h"
#include "win32/window_class.h"

namespace lumivo::testing {
namespace {

using Drawing = std::function<void(Painter&)>;

constexpr TextStyle kStyle = Brand::mono(9);
constexpr std::wstring_view kChosenPath = L"C:\\Users\\someone\\Documents\\a folder of their own";

LRESULT CALLBACK surfaceProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PRINTCLIENT) return DefWindowProcW(window, message, wParam, lParam);
    const auto* drawing =
        reinterpret_cast<const Drawing*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    Painter painter(reinterpret_cast<HDC>(wParam), 96);
    (*drawing)(painter);
    return 0;
}

const win32::WindowClass& surfaceClass() {
    static const win32::WindowClass windowClass([] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = surfaceProcedure;
        description.lpszClassName = L"LumivoLayoutCheckSurface";
        return description;
    }());
    return windowClass;
}

struct Case {
    const char* name;
    Drawing drawing;
    std::string fault;  // a part of the one fault expected; blank: none
};

TEST(TextLayoutCheckTest, FindsEachKindOfFaultAndOnlyThose) {
    const Case cases[] = {
        {"a line that fits",
         [](Painter& p) {
             p.text({10, 10, 190, 30}, L"fits", kStyle);
         },
         ""},
        {"a line cut short",
         [](Painter& p) {
             p.text({10, 10, 40, 30}, L"far too wide", kStyle, TextAlign::left, true);
         },
         "\"far too wide\" is wider than its place by"},
        {"a paragraph cut at its bottom",
         [](Painter& p) {
             p.paragraph({10, 10, 60, 22}, L"one two three four five", kStyle);
         },
         "is taller than its place by"},
        {"a paragraph with room",
         [](Painter& p) {
             p.paragraph({10, 10, 60, 80}, L"one two three four five", kStyle);
         },
         ""},
        {"two lines over each other",
         [](Painter& p) {
             p.text({10, 10, 100, 30}, L"first", kStyle);
             p.text({30, 15, 120, 35}, L"second", kStyle);
         },
         "\"first\" overlaps \"second\""},
        {"lines side by side",
         [](Painter& p) {
             p.text({10, 10, 60, 30}, L"left", kStyle);
             p.text({60, 10, 110, 30}, L"right", kStyle, TextAlign::right);
         },
         ""},
        {"a line past the window's edge",
         [](Painter& p) {
             p.text({180, 10, 300, 30}, L"beyond the edge", kStyle);
         },
         "\"beyond the edge\" reaches out of its window"},
        {"a path the user chose, cut by design",
         [](Painter& p) {
             p.text({10, 10, 80, 30}, kChosenPath, kStyle, TextAlign::left, true);
         },
         ""},
        {"that path lost at an edge",
         [](Painter& p) {
             p.text({10, 10, 80, 30}, kChosenPath, kStyle);
         },
         "is wider than its place by"},
    };
    const win32::UniqueWindow surface(
        CreateWindowExW(WS_EX_TOOLWINDOW, surfaceClass().name(), L"", WS_POPUP | WS_VISIBLE, 0, 0,
                        200, 100, nullptr, nullptr, surfaceClass().instance(), nullptr));
    ASSERT_TRUE(surface);
    TextLayoutCheck check({{kChosenPath, "a folder the user chose"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowLongPtrW(surface.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c.drawing));
        const std::vector<std::string> faults = check.faultsIn(surface.get());
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "none" : faults.back());
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
    }
}

}  // namespace
}  // namespace lumivo::testing
