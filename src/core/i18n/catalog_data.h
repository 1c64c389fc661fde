#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The translation tables the build writes from po/*.po (scripts/catalog.py).
namespace lumivo::catalog {

struct Language {
    std::string_view code;        // "de", "pt-BR", "qps-ploc"
    std::string_view nativeName;  // the language's name in itself, as the Options list shows it
    bool rightToLeft;
    int formCount;  // plural forms
    int (*pluralForm)(unsigned long long n);
    std::span<const std::uint32_t> firstForm;  // per source: where its forms start in `forms`
    std::span<const std::string_view> forms;   // "" where the language lacks the text
};

// The English texts, sorted byte by byte, and each one's plural ("" for a text without one).
extern const std::span<const std::string_view> sources;
extern const std::span<const std::string_view> sourcePlurals;
// English first, the pseudo-language last.
extern const std::span<const Language> languages;

}  // namespace lumivo::catalog
