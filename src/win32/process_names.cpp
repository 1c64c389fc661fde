#include "win32/process_names.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "win32/wide_text.h"

namespace lumivo::win32 {

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
// Processes come and go between a call that reports the size and the next one.
constexpr int kAttempts = 8;
constexpr ULONG kSlackBytes = 16 * 1024;

[[noreturn]] void refused(NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("Cannot list the running programs (") + code + ")");
}

// The system's process records, one after the other in the buffer.
std::vector<std::byte> processRecords(std::size_t firstBufferBytes) {
    std::vector<std::byte> buffer(std::max<std::size_t>(firstBufferBytes, 1));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(
            SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status >= 0) return buffer;
        if (status != kInfoLengthMismatch) refused(status);
        buffer.assign(std::max<std::size_t>(needed, buffer.size() * 2) + kSlackBytes, std::byte{});
    }
    refused(kInfoLengthMismatch);
}

}  // namespace

std::vector<std::string> runningProcessNames(std::size_t firstBufferBytes) {
    const std::vector<std::byte> records = processRecords(firstBufferBytes);
    std::vector<std::string> names;
    // Each record says where the next one starts; none may reach past what the system wrote.
    for (std::size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= records.size();) {
        const auto* record = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(&records[offset]);
        const UNICODE_STRING& image = record->ImageName;
        // The idle process has no image.
        if (image.Buffer && image.Length > 0) {
            names.push_back(narrow(std::wstring(image.Buffer, image.Length / sizeof(wchar_t))));
        }
        if (record->NextEntryOffset == 0) break;
        offset += record->NextEntryOffset;
    }
    return names;
}

}  // namespace lumivo::win32
