/*
 * Checks how texts are looked up, put in the plural, filled with values and how the language for
 * them is picked. useLanguage() sets one language that tr() and trPlural() then read, so it is
 * state shared between tests; the fixture puts English back after each. The catalog's tables
 * supply the texts to loop over, while fill(), chosenLanguage() and pluralForm() are checked on
 * their own from fixed cases. The last test joins the parts: a saved setting passes through
 * LanguageInUse and becomes the language in use.
 */
#include "core/i18n/translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/i18n/language_choice.h"
#include "core/i18n/language_in_use.h"
#include "core/services/settings_service.h"
#include "support/temp_profile.h"

namespace lumivo {
namespace {

// Throws on a code that is not shipped, so that a test fails with that code in the message instead
// of dereferencing null.
const catalog::Language& shipped(std::string_view code) {
    const catalog::Language* language = shippedLanguage(code);
    if (!language) throw std::runtime_error("not shipped: " + std::string(code));
    return *language;
}

// Each test leaves English in use, as every other suite expects.
class Translation : public ::testing::Test {
protected:
    // The destructor also runs after a failed ASSERT or an exception, so a broken test does not
    // pass its language on to the next.
    ~Translation() override { useLanguage(shipped("en")); }
};

TEST_F(Translation, EnglishIsTheSourceAndAnUnknownTextStaysAsItIs) {
    // ASSERT rather than EXPECT: with an empty catalog the next line would read past its end.
    ASSERT_FALSE(catalog::sources.empty());
    const std::string_view source = catalog::sources[0];
    EXPECT_EQ(tr(source), source);
    useLanguage(shipped("qps-ploc"));
    EXPECT_NE(tr(source), source);
    EXPECT_EQ(tr("A text no code marks"), "A text no code marks");
}

TEST_F(Translation, ThePseudoLanguageTranslatesEveryTextAndKeepsItsPlaceholders) {
    useLanguage(shipped("qps-ploc"));
    for (std::size_t index = 0; index < catalog::sources.size(); ++index) {
        const std::string_view source = catalog::sources[index];
        const std::string text = tr(source);
        EXPECT_TRUE(text.starts_with("[")) << text;
        for (std::size_t open = source.find('{'); open != std::string_view::npos;
             open = source.find('{', open + 1)) {
            // The length counts both braces: in "{count} file" they stand at 0 and 6, which gives
            // the 7 characters of "{count}".
            const std::string_view placeholder =
                source.substr(open, source.find('}', open) - open + 1);
            EXPECT_NE(text.find(placeholder), std::string::npos) << text;
        }
    }
}

TEST_F(Translation, AnUnknownTextTakesEnglishPluralsInEveryLanguage) {
    for (const char* code : {"en", "pl", "ar"}) {
        useLanguage(shipped(code));
        // "{count}" stays in the result because trPlural() only picks the form; putting the number
        // in is a separate step.
        EXPECT_EQ(trPlural("{count} file", "{count} files", 1), "{count} file") << code;
        EXPECT_EQ(trPlural("{count} file", "{count} files", 0), "{count} files") << code;
        EXPECT_EQ(trPlural("{count} file", "{count} files", 2), "{count} files") << code;
    }
}

// Polish has three forms: 1, 2-4 (but not 12-14) and the rest. A countdown says each its way.
TEST_F(Translation, PluralFormsFollowTheLanguage) {
    useLanguage(shipped("pl"));
    bool sawThreeForms = false;
    for (std::size_t index = 0; index < catalog::sources.size(); ++index) {
        const std::string_view plural = catalog::sourcePlurals[index];
        // sourcePlurals runs parallel to sources, and an empty entry marks a text without a
        // plural.
        if (plural.empty()) continue;
        const std::string_view singular = catalog::sources[index];
        const std::string one = trPlural(singular, plural, 1);
        const std::string few = trPlural(singular, plural, 3);
        const std::string many = trPlural(singular, plural, 5);
        EXPECT_EQ(trPlural(singular, plural, 22), few) << singular;
        EXPECT_EQ(trPlural(singular, plural, 12), many) << singular;
        // One text with three different forms is enough, since a translation may spell two of its
        // forms alike.
        sawThreeForms = sawThreeForms || (one != few && few != many && one != many);
    }
    EXPECT_TRUE(sawThreeForms);
}

TEST_F(Translation, PluralRulesAsTheBuildWroteThem) {
    struct Case {
        const char* language;
        std::vector<unsigned long long> counts;
        std::vector<int> forms;
    };
    // Each count is paired with the form at the same position. Russian goes by the last digits, so
    // 21 takes form 0 like 1, but 11 and 111 take form 2; in Polish 101 does not go back to form
    // 0. Arabic 103 takes form 3 again, as 3 does, while 102 takes 5.
    const Case cases[] = {
        {"de", {0, 1, 2, 21}, {1, 0, 1, 1}},
        {"fr", {0, 1, 2}, {0, 0, 1}},
        {"pt-BR", {0, 1, 2}, {0, 0, 1}},
        {"pl", {1, 2, 4, 5, 12, 22, 25, 101}, {0, 1, 1, 2, 2, 1, 2, 2}},
        {"ru", {1, 2, 5, 11, 21, 22, 111}, {0, 1, 2, 2, 0, 1, 2}},
        {"ja", {0, 1, 2}, {0, 0, 0}},
        {"ar", {0, 1, 2, 3, 10, 11, 99, 100, 102, 103}, {0, 1, 2, 3, 3, 4, 4, 5, 5, 3}},
    };
    for (const Case& c : cases) {
        const catalog::Language& language = shipped(c.language);
        std::vector<int> forms;
        // Asks the language itself, so nothing here depends on the language in use.
        for (const unsigned long long n : c.counts) forms.push_back(language.pluralForm(n));
        EXPECT_EQ(forms, c.forms) << c.language;
    }
}

TEST(Fill, ReplacesEachNamedPlaceholderAndLeavesOthers) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Lumivo - ON, {minutes} min left", "Lumivo - ON, 25 min left"},
        {"{minutes}{minutes}", "2525"},
        {"{name} stays", "{name} stays"},
        {"an open { brace", "an open { brace"},
        {"} {minutes", "} {minutes"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fill(c.text, {{"minutes", "25"}}), c.expected) << c.text;
    }
    // A value is put in as it is, never read for placeholders of its own.
    EXPECT_EQ(fill("{a} {b}", {{"a", "{b}"}, {"b", "x"}}), "{b} x");
}

TEST(LanguageChoice, SettingThenWindowsLanguagesThenEnglish) {
    struct Case {
        const char* setting;
        std::vector<std::string> windows;
        const char* expected;
    };
    // A region falls back to its plain language, as "de-AT" does to "de", but not to another
    // region: "pt-PT" does not take "pt-BR". Case is ignored, and the code returned has the
    // catalog's spelling. A setting that is not shipped, "xx", counts as none.
    const Case cases[] = {
        {"", {"de-AT"}, "de"},
        {"", {"de-DE", "fr-FR"}, "de"},
        {"", {"pt-BR"}, "pt-BR"},
        {"", {"ZH-cn"}, "zh-CN"},
        {"", {"pt-PT"}, "en"},
        {"", {"zh-TW", "ja-JP"}, "ja"},
        {"", {"sv-SE", "ko-KR"}, "ko"},
        {"", {"en-GB", "de-DE"}, "en"},
        {"", {"ar-EG"}, "ar"},
        {"", {}, "en"},
        {"fr", {"de-DE"}, "fr"},
        {"en", {"ru-RU"}, "en"},
        {"xx", {"ru-RU"}, "ru"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosenLanguage(c.setting, c.windows).code, c.expected)
            << c.setting << " / " << (c.windows.empty() ? "" : c.windows.front());
    }
}

TEST_F(Translation, ChangingTheSettingSwitchesAtOnceAndSaysSoOnce) {
    testing::TempProfile profile;
    SettingsService settings;
    settings.load();
    LanguageInUse inUse(settings, {"de-DE"});
    EXPECT_EQ(languageInUse().code, "de");
    int changes = 0;
    // Connected once German is already in use, so that the first choice is not counted.
    const Connection counting = inUse.changed.connect([&] { ++changes; });

    settings.settings.language = "ja";
    settings.save();
    EXPECT_EQ(languageInUse().code, "ja");
    // A save that leaves the language alone must not be announced: three saves, two changes.
    settings.settings.taskMinutes = 40;
    settings.save();
    // An empty setting hands the choice back to the Windows languages, here "de-DE".
    settings.settings.language = "";
    settings.save();
    EXPECT_EQ(languageInUse().code, "de");
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace lumivo
