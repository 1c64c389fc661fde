#include "win32/stack_capture.h"

// clang-format off
#include <windows.h>
#include <dbghelp.h>
// clang-format on

#include <memory>
#include <stdexcept>
#include <string>

#include "win32/system_library.h"
#include "win32/wide_text.h"

#if !defined(_M_X64) && !defined(__x86_64__)
#error "Lumivo ships for x64; stackOf() walks x64 contexts"
#endif

namespace lumivo::win32 {

namespace {

constexpr unsigned kMaxFrames = 62;

// The file name (without its folder, which may name the user) and base of the module that holds
// address, or an empty name when none does.
StackFrame frameAt(DWORD64 address) {
    StackFrame frame;
    // Set before the lookup, so an address outside every loaded module still gives a frame.
    frame.address = address;
    HMODULE module = nullptr;
    // The flags look the module up by an address inside it and take no reference, so there is
    // nothing to free afterwards.
    if (!::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(address), &module)) {
        return frame;
    }
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    const std::wstring full(path, length);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // text; "C:\a\b.dll" becomes "b.dll".
    frame.module = narrow(full.substr(full.find_last_of(L"\\/") + 1));
    frame.moduleBase = reinterpret_cast<std::uint64_t>(module);
    return frame;
}

PVOID CALLBACK functionTable(HANDLE, DWORD64 address) {
    DWORD64 imageBase = 0;
    return ::RtlLookupFunctionEntry(address, &imageBase, nullptr);
}

// Stays 0 when the address has no function entry.
DWORD64 CALLBACK moduleBase(HANDLE, DWORD64 address) {
    DWORD64 imageBase = 0;
    ::RtlLookupFunctionEntry(address, &imageBase, nullptr);
    return imageBase;
}

// dbghelp is loaded when a crash first needs a stack walked: a program that never crashes never
// carries it. Null when it cannot be loaded.
decltype(&::StackWalk64) stackWalker() {
    struct Dbghelp {
        SystemLibrary library{"dbghelp.dll"};
        decltype(&::StackWalk64) walk = library.find("StackWalk64");
    };
    static const std::unique_ptr<const Dbghelp> dbghelp = []() -> std::unique_ptr<const Dbghelp> {
        try {
            return std::make_unique<const Dbghelp>();
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }();
    return dbghelp ? dbghelp->walk : nullptr;
}

}  // namespace

std::vector<StackFrame> captureStack(unsigned skip) {
    void* addresses[kMaxFrames] = {};
    // One more for this function's own frame.
    const USHORT count = ::RtlCaptureStackBackTrace(skip + 1, kMaxFrames, addresses, nullptr);
    std::vector<StackFrame> frames;
    for (USHORT i = 0; i < count; ++i)
        frames.push_back(frameAt(reinterpret_cast<DWORD64>(addresses[i])));
    return frames;
}

std::vector<StackFrame> stackOf(const CONTEXT& context) {
    const auto stackWalk = stackWalker();
    // Without the walker, the one frame the context names is still known.
    if (!stackWalk) return {frameAt(context.Rip)};
    CONTEXT walked = context;  // StackWalk64 moves it along
    STACKFRAME64 frame{};
    frame.AddrPC.Offset = walked.Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrStack.Offset = walked.Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = walked.Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;

    std::vector<StackFrame> frames;
    const HANDLE process = ::GetCurrentProcess();
    const HANDLE thread = ::GetCurrentThread();
    while (frames.size() < kMaxFrames &&
           stackWalk(IMAGE_FILE_MACHINE_AMD64, process, thread, &frame, &walked, nullptr,
                     functionTable, moduleBase, nullptr) &&
           frame.AddrPC.Offset != 0) {
        frames.push_back(frameAt(frame.AddrPC.Offset));
    }
    return frames;
}

}  // namespace lumivo::win32
