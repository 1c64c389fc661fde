/*
 * Builds an environment block from a copy of this process's variables, leaving the process's own
 * environment unchanged. The system's block is split into separate entries, each addition replaces
 * the entries with its name, and the result is sorted and joined again. Replacing and sorting
 * share one name comparison, so they agree on which names are equal.
 */
#include "win32/environment_block.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

struct EnvironmentStringsFreer {
    void operator()(wchar_t* strings) const { ::FreeEnvironmentStringsW(strings); }
};
using UniqueEnvironmentStrings = std::unique_ptr<wchar_t, EnvironmentStringsFreer>;

// The name of a "NAME=value" entry. The entries that hold each drive's current folder begin
// with their "=" ("=C:=C:\Users"), which is part of their name.
std::wstring_view nameOf(std::wstring_view entry) { return entry.substr(0, entry.find(L'=', 1)); }

// How Windows orders and matches variable names: by code unit, ignoring case.
int compareNames(std::wstring_view a, std::wstring_view b) {
    // The call answers 1, 2 or 3 for less, equal or greater; taking away CSTR_EQUAL, which is 2,
    // gives -1, 0 or 1.
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) -
           CSTR_EQUAL;
}

std::vector<std::wstring> currentEntries() {
    const UniqueEnvironmentStrings strings(::GetEnvironmentStringsW());
    if (!strings) {
        throw std::runtime_error("Cannot read the environment (" +
                                 std::to_string(::GetLastError()) + ")");
    }
    std::vector<std::wstring> entries;
    // The strings lie end to end and an empty one closes the block. In "A=1", "B=22" the steps are
    // 4 and 5 characters, each including the zero.
    for (const wchar_t* entry = strings.get(); *entry != L'\0'; entry += wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    return entries;
}

}  // namespace

std::wstring environmentBlockWith(
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::wstring> entries = currentEntries();
    for (const auto& [name, value] : additions) {
        const std::wstring wideName = widen(name);
        // With "Path" added, an existing "PATH=..." goes. An addition that repeats an earlier one
        // replaces it too, so the last value wins.
        std::erase_if(entries, [&](const std::wstring& entry) {
            return compareNames(nameOf(entry), wideName) == 0;
        });
        entries.push_back(wideName + L"=" + widen(value));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return compareNames(nameOf(a), nameOf(b)) < 0;
    });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // "A=1" and "B=2" make 4 + 4 + 1 = 9 characters.
    block += L'\0';
    return block;
}

}  // namespace lumivo::win32
