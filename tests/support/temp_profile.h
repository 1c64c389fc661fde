#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace lumivo::testing {

// Sets an environment variable (or removes it, given none) and puts the old value back when it
// goes away. Wide on Windows, so that the program's own _wgetenv sees the same text.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::filesystem::path>& value)
        : _name(std::filesystem::path(name).native()), _old(get(_name)) {
        set(_name, value ? std::optional(value->native()) : std::nullopt);
    }
    ~ScopedEnvironment() { set(_name, _old); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    using Text = std::filesystem::path::string_type;

    static std::optional<Text> get(const Text& name) {
#ifdef _WIN32
        const wchar_t* value = _wgetenv(name.c_str());
#else
        const char* value = std::getenv(name.c_str());
#endif
        return value ? std::optional<Text>(value) : std::nullopt;
    }

    static void set(const Text& name, const std::optional<Text>& value) {
#ifdef _WIN32
        // An empty value removes the variable.
        _wputenv_s(name.c_str(), value ? value->c_str() : L"");
#else
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }

    Text _name;
    std::optional<Text> _old;
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        static std::mt19937_64 generator{std::random_device{}()};
        _path =
            std::filesystem::temp_directory_path() / ("lumivo-test-" + std::to_string(generator()));
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// The user's profile moved to a temporary folder: the program's data folder lands in it and the
// real user's folders are never touched.
class TempProfile {
public:
    TempProfile() : _userProfile("USERPROFILE", _folder.path()) {}

    const std::filesystem::path& folder() const { return _folder.path(); }
    std::filesystem::path dataDir() const { return folder() / "AppData" / "Roaming" / "Lumivo"; }

private:
    TempFolder _folder;
    ScopedEnvironment _userProfile;
};

}  // namespace lumivo::testing
