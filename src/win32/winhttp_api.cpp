/*
 * Fills one table of WinHTTP function pointers on first use and hands the same table to each later
 * caller.
 */
#include "win32/winhttp_api.h"

#include "win32/system_library.h"

namespace lumivo::win32 {

namespace {

// Kept loaded for the rest of the process, which is short.
struct LoadedWinHttp {
    SystemLibrary library{"winhttp.dll"};
    // Filled by position, so the order must match WinHttpApi's members; `library` is declared
    // first because these lookups need it.
    WinHttpApi api{
        library.find("WinHttpOpen"),
        library.find("WinHttpCloseHandle"),
        library.find("WinHttpConnect"),
        library.find("WinHttpOpenRequest"),
        library.find("WinHttpAddRequestHeaders"),
        library.find("WinHttpSetOption"),
        library.find("WinHttpSetTimeouts"),
        library.find("WinHttpSetStatusCallback"),
        library.find("WinHttpSendRequest"),
        library.find("WinHttpReceiveResponse"),
        library.find("WinHttpQueryHeaders"),
        library.find("WinHttpQueryDataAvailable"),
        library.find("WinHttpReadData"),
        library.find("WinHttpCrackUrl"),
    };
};

}  // namespace

const WinHttpApi& winHttp() {
    // A constructor that throws leaves the static unset, so the next call tries again.
    static const LoadedWinHttp loaded;
    return loaded.api;
}

}  // namespace lumivo::win32
