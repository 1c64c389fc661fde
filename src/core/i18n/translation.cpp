/*
 * Finds English source texts by binary search and returns the current language's form of them,
 * falling back to English wherever the source, the form or the text is missing. The one shared
 * state is an atomic pointer to the language, stored with release and loaded with acquire, so that
 * other threads may read it while it is replaced.
 */
#include "core/i18n/translation.h"

#include <algorithm>
#include <atomic>

namespace lumivo {

namespace {

std::atomic<const catalog::Language*> inUse{&catalog::languages.front()};

// The source's place in the sorted table, or npos when the code passed a text the catalog
// does not hold (which the build's check prevents for literals).
std::size_t sourceIndex(std::string_view english) {
    std::size_t low = 0;
    std::size_t high = catalog::sources.size();
    // The first source not less than `english` has its place in [low, high]. The search ends when
    // the two meet, and the check after it tells a match from a mere neighbour.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (catalog::sources[middle] < english) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == catalog::sources.size() || catalog::sources[low] != english) {
        return std::string_view::npos;
    }
    return low;
}

std::string_view translated(std::size_t index, int form) {
    const catalog::Language& language = *inUse.load(std::memory_order_acquire);
    // An unknown source, or a language without forms, gives an empty view, which tr() takes as the
    // sign to use the English text.
    if (index == std::string_view::npos || language.forms.empty()) return {};
    return language.forms[language.firstForm[index] + static_cast<std::size_t>(form)];
}

}  // namespace

std::string tr(std::string_view english) {
    const std::string_view text = translated(sourceIndex(english), 0);
    return std::string(text.empty() ? english : text);
}

std::string trPlural(std::string_view singular, std::string_view plural, unsigned long long count) {
    const catalog::Language& language = *inUse.load(std::memory_order_acquire);
    const std::size_t index = sourceIndex(singular);
    if (index != std::string_view::npos && !language.forms.empty()) {
        const int form = language.pluralForm(count);
        // A form outside this range could read a text that belongs to another source, so English
        // is used instead.
        if (form >= 0 && form < language.formCount) {
            const std::string_view text = translated(index, form);
            if (!text.empty()) return std::string(text);
        }
    }
    // The English rule: 1 takes the singular, 0 and all other counts the plural.
    return std::string(count == 1 ? singular : plural);
}

std::string fill(std::string_view text, Placeholders values) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        // An opening brace that is never closed ends the search, and the rest is copied as it
        // stands.
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto value = std::find_if(values.begin(), values.end(),
                                        [&](const auto& pair) { return pair.first == name; });
        out.append(text.substr(at, open - at));
        if (value != values.end()) {
            out.append(value->second);
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        // Going on after the brace in `text`, not in `out`, means that braces inside a value are
        // not filled in again.
        at = close + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

const catalog::Language& languageInUse() { return *inUse.load(std::memory_order_acquire); }

void useLanguage(const catalog::Language& language) {
    inUse.store(&language, std::memory_order_release);
}

const catalog::Language* shippedLanguage(std::string_view code) {
    for (const catalog::Language& language : catalog::languages) {
        if (language.code == code) return &language;
    }
    return nullptr;
}

}  // namespace lumivo
