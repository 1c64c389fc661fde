#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/path.h"

namespace lumivo {

// A program to start that outlives this one.
struct DetachedProgram {
    // The program's full path: it is never looked for, so no program of the same name in this
    // program's folder, the current folder or the search path can stand in for it.
    Path program;
    // UTF-8, each one argument, quoted by the launcher as the program's command-line parser
    // needs.
    std::vector<std::string> arguments;
    // The program's current folder; empty: this program's.
    Path workingFolder;
    // UTF-8 names and values added to a copy of this program's environment, replacing variables
    // of the same name (ignoring case). Text reaches the program as UTF-16, never through a
    // code page, and unlike its command line no shell expands anything in it.
    std::vector<std::pair<std::string, std::string>> environment;

    bool operator==(const DetachedProgram&) const = default;
};

// Starts programs that outlive this one.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Where the system's own programs are (cmd.exe, tasklist.exe, robocopy.exe …).
    // Throws when the system does not say.
    virtual Path systemFolder() const = 0;

    // This process's id, which a program started to follow it can wait for.
    virtual std::uint32_t ownProcessId() const = 0;

    // Starts the program and returns without waiting. The process gets no window and no
    // standard streams of ours, and keeps running after this program has ended.
    // Throws when it cannot be started.
    virtual void startDetached(const DetachedProgram& start) = 0;
};

}  // namespace lumivo
