#include "win32/pipe_reader.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace lumivo::win32 {

namespace {

[[noreturn]] void fail(const char* step) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(::GetLastError()) + ")");
}

// Anonymous pipes cannot be read overlapped: a named pipe with a name of its own takes their place.
std::wstring uniquePipeName() {
    static std::atomic<unsigned long> lastNumber{0};
    return L"\\\\.\\pipe\\lumivo-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++lastNumber);
}

}  // namespace

PipeReader::PipeReader() {
    const std::wstring name = uniquePipeName();
    const HANDLE pipe = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        sizeof _buffer, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) fail("Cannot create a pipe");
    _pipe.reset(pipe);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE childEnd = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (childEnd == INVALID_HANDLE_VALUE) fail("Cannot open a pipe");
    _childEnd.reset(childEnd);

    _completed.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!_completed) fail("Cannot create an event");
    _overlapped.hEvent = _completed.get();
}

PipeReader::~PipeReader() { stop(); }

void PipeReader::start() { _read(); }

void PipeReader::_read() {
    if (_ended || _pending) return;
    // Whether the read completes now or later, the event is signalled and drain() collects it.
    if (::ReadFile(_pipe.get(), _buffer, sizeof _buffer, nullptr, &_overlapped) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        _pending = true;
    } else {
        _ended = true;  // ERROR_BROKEN_PIPE: the writer has closed its end
    }
}

void PipeReader::drain(const std::function<void(std::string_view bytes)>& onBytes) {
    while (_pending) {
        DWORD count = 0;
        if (!::GetOverlappedResult(_pipe.get(), &_overlapped, &count, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return;
            _pending = false;
            _ended = true;
            return;
        }
        _pending = false;
        if (count > 0) onBytes(std::string_view(_buffer, count));
        _read();
    }
}

void PipeReader::stop() noexcept {
    if (_pending) {
        ::CancelIoEx(_pipe.get(), &_overlapped);
        DWORD count = 0;
        // The buffer and the OVERLAPPED must outlive the read: wait for the cancellation.
        ::GetOverlappedResult(_pipe.get(), &_overlapped, &count, TRUE);
        _pending = false;
    }
    _ended = true;
}

}  // namespace lumivo::win32
