#include "core/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivo {
namespace {

TEST(WideText, DecodesEachLengthOfSequenceAndReplacesWhatIsMalformed) {
    const struct {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"Lumivo - ON", L"Lumivo - ON"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         L"Gr\u00FC\u00DFe"},
        {"09:30 \xE2\x80\x93 12:42", L"09:30 \u2013 12:42"},
        // Beyond the BMP: a surrogate pair where wchar_t is UTF-16.
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},
        {"a\x80"
         "b",
         L"a\uFFFDb"},
        {"\xC0\xAF", L"\uFFFD\uFFFD"},          // overlong: each byte on its own
        {"cut \xE2\x80", L"cut \uFFFD\uFFFD"},  // a sequence the text ends inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(wideText(c.utf8), c.wide);
    }
}

TEST(Utf8Text, EncodesEachLengthAndReplacesALoneSurrogate) {
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"Gr\u00FC\u00DFe \u2013 \U0001F600",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x98\x80"},
        // A file name Windows allows but UTF-16 cannot read: half a pair, at the end or inside.
        {std::wstring(L"a") + wchar_t(0xD83D), "a\xEF\xBF\xBD"},
        {std::wstring(1, wchar_t(0xDE00)) + L"b",
         "\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8Text(c.wide), c.utf8);
        if (c.utf8.find("\xEF\xBF\xBD") == std::string::npos) EXPECT_EQ(wideText(c.utf8), c.wide);
    }
}

}  // namespace
}  // namespace lumivo
