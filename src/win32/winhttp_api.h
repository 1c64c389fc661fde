#pragma once

// clang-format off
#include <windows.h>
#include <winhttp.h>
// clang-format on

namespace lumivo::win32 {

// WinHTTP, loaded from System32 by the first call that needs it rather than imported: it brings
// the name resolver, the proxy script engine and, on the first https address, the TLS stack,
// and only the short-lived processes that make an exchange need any of that.
struct WinHttpApi {
    decltype(&::WinHttpOpen) open;
    decltype(&::WinHttpCloseHandle) closeHandle;
    decltype(&::WinHttpConnect) connect;
    decltype(&::WinHttpOpenRequest) openRequest;
    decltype(&::WinHttpAddRequestHeaders) addRequestHeaders;
    decltype(&::WinHttpSetOption) setOption;
    decltype(&::WinHttpSetTimeouts) setTimeouts;
    decltype(&::WinHttpSetStatusCallback) setStatusCallback;
    decltype(&::WinHttpSendRequest) sendRequest;
    decltype(&::WinHttpReceiveResponse) receiveResponse;
    decltype(&::WinHttpQueryHeaders) queryHeaders;
    decltype(&::WinHttpQueryDataAvailable) queryDataAvailable;
    decltype(&::WinHttpReadData) readData;
    decltype(&::WinHttpCrackUrl) crackUrl;
};

// Loads the library on the first call; throws std::runtime_error (then and on each later call)
// when it or one of its functions cannot be found.
const WinHttpApi& winHttp();

}  // namespace lumivo::win32
