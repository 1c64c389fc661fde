#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The translation tables the build writes from po/*.po (scripts/catalog.py).
namespace lumivo::catalog {

// Texts laid end to end in one block, each found by where it starts: a third of the size of a
// table of string_views, which the executable would carry for every text of every language.
struct PackedTexts {
    const char* block = nullptr;
    std::span<const std::uint32_t> starts;  // one more than there are texts: the block's end

    std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        return {block + starts[index], starts[index + 1] - starts[index]};
    }
};

struct Language {
    std::string_view code;        // "de", "pt-BR", "qps-ploc"
    std::string_view nativeName;  // the language's name in itself, as the Options list shows it
    bool rightToLeft;
    int formCount;  // plural forms
    int (*pluralForm)(unsigned long long n);
    std::span<const std::uint16_t> firstForm;  // per source: where its forms start in `forms`
    PackedTexts forms;                         // "" where the language lacks the text
};

// The English texts, sorted byte by byte, and each one's plural ("" for a text without one).
extern const PackedTexts sources;
extern const PackedTexts sourcePlurals;
// English first, the pseudo-language last.
extern const std::span<const Language> languages;

}  // namespace lumivo::catalog
