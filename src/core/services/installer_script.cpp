#include "core/services/installer_script.h"

#include <algorithm>

#include "core/path_text.h"

namespace lumivo {

namespace {

// cmd expands %…% even inside quotes; a doubled % stands for itself in a batch file.
std::string escapedForBatch(std::string text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

std::string batchPath(const std::filesystem::path& path) { return escapedForBatch(pathText(path)); }

// A name of the release below %TARGET%, in Windows spelling.
std::string underTarget(const std::string& name) {
    std::string windowsName = name;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    return "\"%TARGET%\\" + escapedForBatch(windowsName) + "\"";
}

}  // namespace

std::string installerScriptText(const InstallerScriptInput& input) {
    std::string script;
    const auto line = [&script](const std::string& text) { script += text + "\n"; };

    line("@echo off");
    line("setlocal EnableExtensions");
    line("set \"TARGET=" + batchPath(input.target) + "\"");
    line("set \"SOURCE=" + batchPath(input.source) + "\"");
    line("set \"EXE=" + batchPath(input.executable) + "\"");
    line(":wait");
    line("tasklist /FI \"IMAGENAME eq Lumivo.exe\" 2>NUL | find /I /C \"Lumivo.exe\">NUL");
    line("if not errorlevel 1 (");
    line("  timeout /t 1 /nobreak >nul");
    line("  goto wait");
    line(")");
    // Only files that the installed release listed go, and before the copy, so that a name
    // differing in case from a new file cannot take the new file with it. rd leaves a folder
    // that still holds anything, a user's file included.
    for (const auto& file : input.removals.files) line("del /f /q " + underTarget(file) + " 2>nul");
    for (const auto& folder : input.removals.folders) line("rd " + underTarget(folder) + " 2>nul");
    // Copies new and changed files and removes nothing: a mirror would wipe every file that
    // shares the installation folder.
    line("robocopy \"%SOURCE%\" \"%TARGET%\" /E /NFL /NDL /NJH /NJS /nc /ns /np >nul");
    line("if exist \"%EXE%\" start \"\" \"%EXE%\"");
    line("endlocal");
    line("del \"%~f0\"");
    return script;
}

}  // namespace lumivo
