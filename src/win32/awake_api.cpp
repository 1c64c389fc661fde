/*
 * Looks up the awake functions by name in four system libraries and hands them out as one table.
 * The table is built on the first call and the same one is returned afterwards.
 */
#include "win32/awake_api.h"

#include "win32/system_library.h"

namespace lumivo::win32 {

namespace {

// Holding the libraries beside the table keeps every address in it valid.
struct SystemAwakeApi {
    // Members are initialised in the order they are declared, so the libraries must stay above
    // api, whose initialisers search them.
    SystemLibrary kernel32{"kernel32.dll"};
    SystemLibrary user32{"user32.dll"};
    SystemLibrary ole32{"ole32.dll"};
    SystemLibrary wtsapi32{"wtsapi32.dll"};
    AwakeApi api{
        .setThreadExecutionState = kernel32.find("SetThreadExecutionState"),
        .sendInput = user32.find("SendInput"),
        .sleep = kernel32.find("Sleep"),
        .getSystemPowerStatus = kernel32.find("GetSystemPowerStatus"),
        .coTaskMemAlloc = ole32.find("CoTaskMemAlloc"),
        .coTaskMemFree = ole32.find("CoTaskMemFree"),
        .powerCreateRequest = kernel32.find("PowerCreateRequest"),
        .powerSetRequest = kernel32.find("PowerSetRequest"),
        .powerClearRequest = kernel32.find("PowerClearRequest"),
        .closeHandle = kernel32.find("CloseHandle"),
        .getLastError = kernel32.find("GetLastError"),
        .getLastInputInfo = user32.find("GetLastInputInfo"),
        .getTickCount = kernel32.find("GetTickCount"),
        .wtsQuerySessionInformationW = wtsapi32.find("WTSQuerySessionInformationW"),
        .wtsFreeMemory = wtsapi32.find("WTSFreeMemory"),
    };
};

}  // namespace

const AwakeApi& systemAwakeApi() {
    // If a lookup throws, the static stays uninitialised and the next call tries again from the
    // start; concurrent first calls wait for one another.
    static const SystemAwakeApi system;
    return system.api;
}

}  // namespace lumivo::win32
