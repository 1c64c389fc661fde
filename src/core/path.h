#pragma once

#include <compare>
#include <concepts>
#include <string>
#include <string_view>

namespace lumivo {

// A file system path in the platform's own form: UTF-16 with either slash on Windows, bytes
// with '/' elsewhere. The program's own type rather than std::filesystem::path, whose library
// brings all of the C++ locales into the executable; the names follow std::filesystem::path.
class Path {
public:
#ifdef _WIN32
    using value_type = wchar_t;
    static constexpr value_type preferred_separator = L'\\';
#else
    using value_type = char;
    static constexpr value_type preferred_separator = '/';
#endif
    using string_type = std::basic_string<value_type>;

    Path() = default;
    Path(string_type native) : _native(std::move(native)) {}
    Path(const value_type* native) : _native(native) {}
    // Text of the program's own (names, literals) is UTF-8.
#ifdef _WIN32
    Path(std::string_view utf8);
    Path(const char* utf8) : Path(std::string_view(utf8)) {}
    Path(const std::string& utf8) : Path(std::string_view(utf8)) {}
#else
    Path(std::string_view utf8) : _native(utf8) {}
#endif
    // A std::filesystem::path as it is (the tests hold theirs in one).
    // clang-format off
    template <class Other>
        requires(!std::same_as<Other, Path> && requires(const Other& other) {
            { other.native() } -> std::convertible_to<const string_type&>;
        })
    Path(const Other& other) : _native(other.native()) {}
    // clang-format on

    const string_type& native() const { return _native; }
    const value_type* c_str() const { return _native.c_str(); }
    bool empty() const { return _native.empty(); }
#ifdef _WIN32
    const std::wstring& wstring() const { return _native; }
#endif

    // more appended after a separator; an absolute more replaces the path, and one that starts
    // at a root keeps only this path's drive.
    Path& operator/=(const Path& more);
    friend Path operator/(Path path, const Path& more) { return path /= more; }
    // tail appended as it is, without a separator.
    Path& operator+=(const Path& tail) {
        _native += tail._native;
        return *this;
    }

    // The last element ("b.txt" of "a/b.txt"), empty after a trailing separator.
    Path filename() const;
    // The path without its last element ("a" of "a/b.txt"); a root stays itself.
    Path parent_path() const;
    // ".txt" of "b.txt"; nothing for "b", ".profile", "." or "..".
    Path extension() const;
    bool is_absolute() const;

    friend bool operator==(const Path&, const Path&) = default;
    friend auto operator<=>(const Path&, const Path&) = default;

private:
    // The length of the drive or share the path starts with ("C:", "\\server\share"); 0 off
    // Windows.
    std::size_t _rootNameLength() const;
    // Where the last element starts.
    std::size_t _filenameStart() const;

    string_type _native;
};

}  // namespace lumivo
