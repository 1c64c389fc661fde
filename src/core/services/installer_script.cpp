#include "core/services/installer_script.h"

#include <algorithm>

#include "core/path_text.h"

namespace lumivo {

namespace {

// How long the script waits for Lumivo to end, in one-second rounds.
constexpr int kWaitLimitSeconds = 60;

// Whether the script's text can hold the name as it is: ASCII, since cmd reads the script in
// the console's code page, and neither ! nor ^, which delayed expansion would take as its own.
bool isSpellable(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '!' && c != '^';
    });
}

// cmd expands %…% even inside quotes; a doubled % stands for itself in a batch file.
std::string escapedForBatch(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

// A name of the release below the installation folder, in Windows spelling.
std::string underTarget(const std::string& name) {
    std::string windowsName = name;
    std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
    return "\"!TARGET!\\" + escapedForBatch(windowsName) + "\"";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> installerScriptEnvironment(
    const InstallerFolders& folders) {
    return {
        {"LUMIVO_TARGET", pathText(folders.target)},
        {"LUMIVO_SOURCE", pathText(folders.source)},
        {"LUMIVO_EXE", pathText(folders.executable)},
        {"LUMIVO_SYSTEM", pathText(folders.system)},
    };
}

std::string installerScriptText(const ReleaseRemovals& removals, std::uint32_t lumivoProcessId) {
    std::string script;
    const auto line = [&script](const std::string& text) { script += text + "\n"; };

    line("@echo off");
    // The folders are expanded late, as !NAME!: cmd never expands the result again, so any %, !
    // or ^ in a folder's name stays what it is.
    line("setlocal EnableExtensions EnableDelayedExpansion");
    line("set \"TARGET=!LUMIVO_TARGET!\"");
    line("set \"SOURCE=!LUMIVO_SOURCE!\"");
    line("set \"EXE=!LUMIVO_EXE!\"");
    line("set \"SYSTEM=!LUMIVO_SYSTEM!\"");
    // The tools by their full path: a search would begin in the current folder. The sides of a
    // pipe run in shells of their own, without delayed expansion; the system folder, which
    // holds no % or !, is expanded early.
    // Waits for this Lumivo by its id: tasklist lists every session's processes, and another
    // user's Lumivo would hold the update for ever. The name tells it from a process that got
    // the id after Lumivo had gone; find's exit code alone says whether it was there (not every
    // find knows /C or /I). A Lumivo that hangs while it ends must not keep the new release from
    // ever starting: after about a minute the script carries on.
    const std::string id = std::to_string(lumivoProcessId);
    line("set /a WAITED=0");
    line(":wait");
    line("\"%SYSTEM%\\tasklist.exe\" /FI \"PID eq " + id +
         "\" /NH 2>NUL | \"%SYSTEM%\\find.exe\" \"Lumivo.exe\" >NUL");
    line("if not errorlevel 1 if !WAITED! lss " + std::to_string(kWaitLimitSeconds) + " (");
    line("  set /a WAITED+=1");
    line("  \"%SYSTEM%\\timeout.exe\" /t 1 /nobreak >nul");
    line("  goto wait");
    line(")");
    // Without the staged release, removing would only break the installed one.
    line("if not exist \"!SOURCE!\\Lumivo.exe\" goto launch");
    // Only files that the installed release listed go, and before the copy, so that a name
    // differing in case from a new file cannot take the new file with it. rd leaves a folder
    // that still holds anything, a user's file included. A file whose name the script cannot
    // spell stays, which is harmless.
    for (const auto& file : removals.files) {
        if (isSpellable(file)) line("del /f /q " + underTarget(file) + " 2>nul");
    }
    for (const auto& folder : removals.folders) {
        if (isSpellable(folder)) line("rd " + underTarget(folder) + " 2>nul");
    }
    // Copies new and changed files and removes nothing: a mirror would wipe every file that
    // shares the installation folder.
    line(
        "\"%SYSTEM%\\robocopy.exe\" \"!SOURCE!\" \"!TARGET!\" /E /NFL /NDL /NJH /NJS /nc /ns /np"
        " >nul");
    line(":launch");
    line("if exist \"!EXE!\" start \"\" \"!EXE!\"");
    line("endlocal");
    // By its name alone: it runs in its own folder.
    line("del \"%~nx0\"");
    return script;
}

}  // namespace lumivo
