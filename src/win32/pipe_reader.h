#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "win32/unique_handle.h"

namespace lumivo::win32 {

// Our end of a pipe that a child process writes to (its standard output or error). Reads are
// overlapped and are started and finished on the UI thread; completed() is signalled (and
// resets when waited for) each time a read completes, which is the time to drain().
class PipeReader {
public:
    // Creates the pipe. Throws std::runtime_error when Windows refuses.
    PipeReader();
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // The child's end, inheritable; close it once the child has been started.
    HANDLE childEnd() const { return _childEnd.get(); }
    void closeChildEnd() { _childEnd.reset(); }

    // Starts the first read.
    void start();
    // Hands over the bytes of every completed read and starts the next, until a read is still
    // pending or the pipe has ended (the writer closed it).
    void drain(const std::function<void(std::string_view bytes)>& onBytes);
    bool ended() const { return _ended; }
    // An auto-reset event.
    HANDLE completed() const { return _completed.get(); }
    // Cancels the pending read: no more bytes are read.
    void stop() noexcept;

private:
    void _read();

    UniqueHandle _pipe;
    UniqueHandle _childEnd;
    UniqueHandle _completed;  // auto-reset, signalled when a read completes
    OVERLAPPED _overlapped{};
    char _buffer[4096];
    bool _pending = false;
    bool _ended = false;
};

}  // namespace lumivo::win32
