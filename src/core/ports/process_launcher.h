#pragma once

#include <string>
#include <vector>

namespace lumivo {

// Starts programs that outlive this one.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Starts `program` (UTF-8, found like CreateProcessW finds it) with `arguments` (UTF-8, each
    // one argument, quoted by the launcher as the program's command-line parser needs), and
    // returns without waiting. The process gets no window, no standard streams of ours, the
    // current folder and environment, and keeps running after this program has ended.
    // Throws when it cannot be started.
    virtual void startDetached(const std::string& program,
                               const std::vector<std::string>& arguments) = 0;
};

}  // namespace lumivo
