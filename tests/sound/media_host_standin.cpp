// Stands in for powershell.exe, which Wine does not have: started with the same eight arguments,
// it finds the media file in the script it was given, reads from that file how to behave, and
// speaks the media host's line protocol (or plays the one-shot player's part). It notes what it
// received in "<media file>.log" and the script itself in "<media file>.host-script" or
// "<media file>.oneshot-script".
//
// The media file holds words such as "host=ready oneshot=long":
//   host=ready   some other lines, then "  READY  "; then obeys play, stop and quit
//   host=die     a line, LOAD_FAIL on standard error and exit code 2, without READY
//   host=silent  never answers; reads its input until it ends
//   host=late    as host=ready, but only after 20 seconds: a PowerShell slow to start
//   oneshot=long   "plays" for 30 seconds
//   oneshot=short  ends after 100 ms
//   oneshot=tree   starts a child of its own that sleeps, then "plays" for 30 seconds
// A media file that cannot be opened behaves as host=die and ends a one-shot player with code 2.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/unique_handle.h"

namespace {

const wchar_t* const kOptions[] = {L"-NoProfile",   L"-Sta",   L"-ExecutionPolicy", L"Bypass",
                                   L"-WindowStyle", L"Hidden", L"-Command"};

std::string narrow(const std::wstring& wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
    return text;
}

std::wstring widen(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The file a file URI names: single quotes un-doubled, percent escapes decoded as UTF-8.
std::wstring fileOfUri(std::string uri) {
    std::string unquoted;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        unquoted += uri[i];
        if (uri[i] == '\'' && i + 1 < uri.size() && uri[i + 1] == '\'') ++i;
    }
    const std::string prefix = "file:///";
    if (unquoted.rfind(prefix, 0) != 0) return {};
    std::string path;
    for (std::size_t i = prefix.size(); i < unquoted.size(); ++i) {
        if (unquoted[i] == '%' && i + 2 < unquoted.size()) {
            path += static_cast<char>(std::stoi(unquoted.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += unquoted[i] == '/' ? '\\' : unquoted[i];
        }
    }
    return widen(path);
}

std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return {};
    const auto end = text.find(close, start + open.size());
    return end == std::string::npos ? std::string()
                                    : text.substr(start + open.size(), end - start - open.size());
}

std::string wordAfter(const std::string& content, const std::string& key,
                      const std::string& fallback) {
    const auto at = content.find(key);
    if (at == std::string::npos) return fallback;
    std::istringstream rest(content.substr(at + key.size()));
    std::string word;
    rest >> word;
    return word;
}

class Log {
public:
    explicit Log(const std::filesystem::path& file)
        : _file(file, std::ios::binary | std::ios::app) {}
    void line(const std::string& text) { _file << text << "\n" << std::flush; }

private:
    std::ofstream _file;
};

void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

void say(const std::string& line) {
    std::cout << line << "\n";
    std::cout.flush();
}

int serveHost(Log& log) {
    std::string line;
    while (std::getline(std::cin, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        log.line("stdin " + line);
        if (line == "quit") return 0;
    }
    log.line("eof");
    return 0;
}

int runHost(const std::string& behaviour, Log& log) {
    if (behaviour == "silent") return serveHost(log);
    if (behaviour == "late") Sleep(20000);
    say("Loading PresentationCore");
    if (behaviour != "ready" && behaviour != "late") {
        std::cerr << "LOAD_FAIL\n";
        return 2;
    }
    say("");
    say("  READY  ");
    return serveHost(log);
}

void startSleeper(Log& log) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --sleeper";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &created)) {
        const lumivo::win32::UniqueHandle thread(created.hThread);
        const lumivo::win32::UniqueHandle process(created.hProcess);
        log.line("child " + std::to_string(created.dwProcessId));
    }
}

int runOneShot(const std::string& behaviour, Log& log) {
    if (behaviour == "short") {
        Sleep(100);
        return 0;
    }
    if (behaviour == "tree") startSleeper(log);
    log.line("playing");
    Sleep(30000);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"--sleeper") {
        Sleep(60000);
        return 0;
    }
    if (argc != 9) return 64;
    for (int i = 0; i < 7; ++i) {
        if (std::wstring(argv[i + 1]) != kOptions[i]) return 64;
    }
    const std::string script = narrow(argv[8]);
    const bool host = script.rfind("$ErrorActionPreference", 0) == 0;
    const std::wstring media = fileOfUri(between(script, "$p.Open([Uri]::new('", "'))"));
    writeFile(std::filesystem::path(media + (host ? L".host-script" : L".oneshot-script")), script);
    Log log(std::filesystem::path(media + L".log"));
    log.line(host ? "host" : "one-shot");

    std::ifstream file(std::filesystem::path(media), std::ios::binary);
    if (!file) return host ? runHost("die", log) : 2;
    const std::string content((std::istreambuf_iterator<char>(file)), {});
    if (host) return runHost(wordAfter(content, "host=", "ready"), log);
    return runOneShot(wordAfter(content, "oneshot=", "long"), log);
}
