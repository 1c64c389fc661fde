#include "win32/crash_report_sender.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "core/command_line.h"
#include "core/path_text.h"
#include "core/services/crash_report_delivery.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

using namespace std::chrono_literals;

// The exchange has four steps of `timeLimit` each (connect, send, answer, read); the child's
// start and end get this on top.
constexpr int kSteps = 4;
constexpr auto kStartMargin = 5s;
// The child's answer is one short line.
constexpr DWORD kAnswerLimit = 4096;

[[noreturn]] void fail(const char* step) {
    throw std::runtime_error(std::string(step) + " (" + std::to_string(::GetLastError()) + ")");
}

struct Pipe {
    UniqueHandle read;
    UniqueHandle write;
};

// One end for the child to inherit, the other ours alone. `size`: what it holds before a
// write waits for the reader.
Pipe makePipe(DWORD size, bool childReads) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!::CreatePipe(&read, &write, &inheritable, size)) fail("Cannot make a pipe");
    Pipe pipe{UniqueHandle(read), UniqueHandle(write)};
    ::SetHandleInformation(childReads ? pipe.write.get() : pipe.read.get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

void writeAll(HANDLE pipe, const std::string& bytes) {
    DWORD written = 0;
    if (!::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        fail("Cannot hand the crash report over");
    }
}

std::string readAnswer(HANDLE pipe) {
    std::string answer;
    char buffer[512];
    DWORD read = 0;
    while (answer.size() < kAnswerLimit &&
           ::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        answer.append(buffer, read);
    }
    return answer.substr(0, answer.find_first_of("\r\n"));
}

}  // namespace

int sendEnvelopeFromChild(const Path& program, const SentryDsn& dsn, const std::string& envelope,
                          std::chrono::milliseconds timeLimit) {
    const std::string input =
        envelopePostLine({dsn.envelopeUrl(), dsn.authHeader(), timeLimit}) + "\n" + envelope;
    if (input.size() > MAXDWORD / 2) throw std::length_error("Crash report too large");
    // Room for all of it: handing it over never waits for a child that does not read.
    Pipe in = makePipe(static_cast<DWORD>(input.size()), true);
    Pipe out = makePipe(kAnswerLimit, false);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No busy cursor for a child that never shows a window.
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup.hStdInput = in.read.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = out.write.get();
    std::wstring line = widen(commandLine(pathText(program), {kSendCrashReportSwitch}));
    PROCESS_INFORMATION created{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &created)) {
        fail("Cannot start the crash report's sender");
    }
    const UniqueHandle process(created.hProcess);
    UniqueHandle(created.hThread).reset();
    in.read.reset();
    out.write.reset();

    writeAll(in.write.get(), input);
    in.write.reset();
    const auto limit = kSteps * timeLimit + kStartMargin;
    if (::WaitForSingleObject(process.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 1);
        throw std::runtime_error("The crash report's sender did not answer in time");
    }
    try {
        return parseEnvelopeAnswer(readAnswer(out.read.get()));
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("The crash report's sender gave no answer");
    }
}

}  // namespace lumivo::win32
