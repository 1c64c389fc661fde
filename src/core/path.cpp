#include "core/path.h"

#include "core/path_text.h"
#include "core/utf8_text.h"

namespace lumivo {

namespace {

using Char = Path::value_type;

bool isSeparator(Char c) {
#ifdef _WIN32
    return c == L'\\' || c == L'/';
#else
    return c == '/';
#endif
}

}  // namespace

#ifdef _WIN32
Path::Path(std::string_view utf8) : _native(wideText(utf8)) {}

std::string pathText(const Path& path) { return utf8Text(path.native()); }
#else
std::string pathText(const Path& path) { return path.native(); }
#endif

std::size_t Path::_rootNameLength() const {
#ifdef _WIN32
    const std::wstring& p = _native;
    if (p.size() >= 2 && p[1] == L':' && p[0] != L'\\' && p[0] != L'/') return 2;
    // "\\server\share", "\\?\C:": up to the separator after the server (or the "?").
    if (p.size() >= 3 && isSeparator(p[0]) && isSeparator(p[1]) && !isSeparator(p[2])) {
        std::size_t end = 2;
        while (end < p.size() && !isSeparator(p[end])) ++end;
        return end;
    }
#endif
    return 0;
}

std::size_t Path::_filenameStart() const {
    const std::size_t root = _rootNameLength();
    std::size_t start = _native.size();
    while (start > root && !isSeparator(_native[start - 1])) --start;
    return start;
}

Path& Path::operator/=(const Path& more) {
    // An absolute path, or one on another drive ("C:x"), stands for itself.
    if (more.is_absolute() || more._rootNameLength() > 0 || _native.empty()) {
        _native = more._native;
        return *this;
    }
    const bool driveOnly = _rootNameLength() == 2 && _native.size() == 2;  // "C:" / "x" is "C:x"
    if (!more._native.empty() && isSeparator(more._native.front())) {
        _native.resize(_rootNameLength());
    } else if (!isSeparator(_native.back()) && !driveOnly) {
        _native += preferred_separator;
    }
    _native += more._native;
    return *this;
}

Path Path::filename() const { return Path(_native.substr(_filenameStart())); }

Path Path::parent_path() const {
    const std::size_t rootName = _rootNameLength();
    const bool rootDirectory = rootName < _native.size() && isSeparator(_native[rootName]);
    const std::size_t root = rootName + (rootDirectory ? 1 : 0);
    std::size_t end = _filenameStart();
    while (end > root && isSeparator(_native[end - 1])) --end;
    return Path(_native.substr(0, end));
}

Path Path::extension() const {
    const string_type name = _native.substr(_filenameStart());
    const std::size_t dot = name.rfind(Char('.'));
    if (dot == string_type::npos || dot == 0 || name == string_type(2, Char('.'))) return {};
    return Path(name.substr(dot));
}

bool Path::is_absolute() const {
#ifdef _WIN32
    const std::size_t root = _rootNameLength();
    if (root > 2) return true;  // a share or a device path
    return root == 2 && _native.size() > 2 && isSeparator(_native[2]);
#else
    return !_native.empty() && _native.front() == '/';
#endif
}

}  // namespace lumivo
