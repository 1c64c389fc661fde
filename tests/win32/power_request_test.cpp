// The power request behind "why is this PC awake", and the input clock behind idle-only nudges.
#include "win32/power_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32/awake_api.h"
#include "win32/win32_awake.h"

namespace lumivo::win32 {
namespace {

// ---- the system's own calls --------------------------------------------------------------

constexpr AwakeScope kBoth = AwakeScope::systemAndDisplay;

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"); }

// Windows records the request, and `powercfg /requests` (run as administrator) lists it under
// SYSTEM and DISPLAY. Wine 8 has no power requests: PowerCreateRequest is a stub that fails with
// ERROR_CALL_NOT_IMPLEMENTED, so there the test pins that answer down instead.
TEST(PowerRequestOnThisSystem, CreateSetClearAndCloseSucceed) {
    const AwakeApi& api = systemAwakeApi();
    // A mutable string, because SimpleReasonString is a pointer to non-const characters; it has to
    // outlive the create call.
    std::wstring reason = L"Lumivo: until turned off";
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = reason.data();
    const HANDLE request = api.powerCreateRequest(&context);
    if (underWine()) {
        EXPECT_EQ(request, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
        return;
    }
    ASSERT_NE(request, INVALID_HANDLE_VALUE) << GetLastError();
    // The system and the display are held as separate request types, so each is set and cleared by
    // its own call.
    EXPECT_TRUE(api.powerSetRequest(request, PowerRequestSystemRequired));
    EXPECT_TRUE(api.powerSetRequest(request, PowerRequestDisplayRequired));
    EXPECT_TRUE(api.powerClearRequest(request, PowerRequestDisplayRequired));
    EXPECT_TRUE(api.powerClearRequest(request, PowerRequestSystemRequired));
    EXPECT_TRUE(api.closeHandle(request));
}

// The system's power request calls as the adapter makes them, each passed on and seen on its way.
struct SystemRequests {
    // The replacement calls below capture nothing, so what they see has to be kept in static
    // members.
    static inline int created = 0;  // attempts, granted or not
    static inline std::vector<HANDLE> open;
    static inline int refused = 0;  // sets and closes Windows refused

    // Empties the list without closing anything, so call it only when no request is open;
    // otherwise the close of an older request would go unnoticed.
    static void forget() {
        created = refused = 0;
        open.clear();
    }

    // Starts from a copy of the system's table, so calls not replaced here, powerClearRequest
    // among them, go straight through. The replacements ask systemAwakeApi() again for the real
    // call instead of using the changed copy, which would call itself.
    static AwakeApi passedOn() {
        AwakeApi api = systemAwakeApi();
        api.powerCreateRequest = [](PREASON_CONTEXT context) -> HANDLE {
            ++created;
            const HANDLE request = systemAwakeApi().powerCreateRequest(context);
            // A refused create yields INVALID_HANDLE_VALUE, not null. Such an answer counts in
            // created but not in open.
            if (request != INVALID_HANDLE_VALUE) open.push_back(request);
            return request;
        };
        api.powerSetRequest = [](HANDLE request, POWER_REQUEST_TYPE type) -> BOOL {
            const BOOL set = systemAwakeApi().powerSetRequest(request, type);
            if (!set) ++refused;
            return set;
        };
        api.closeHandle = [](HANDLE request) -> BOOL {
            // Erasing a handle that is not in the list does nothing, so closing some other handle
            // through this table leaves the list right.
            std::erase(open, request);
            const BOOL closed = systemAwakeApi().closeHandle(request);
            if (!closed) ++refused;
            return closed;
        };
        return api;
    }
};

// Counts handles of every kind in the process, so it also shows a leak that did not pass through
// the replaced calls.
DWORD handleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

TEST(PowerRequestOnThisSystem, TheAdapterClosesEveryRequestItReplacesOrLeaves) {
    const AwakeApi api = SystemRequests::passedOn();
    // Whatever the system opens once for its first request stays out of the count.
    Win32Awake(api).setPowerRequest("Lumivo: first", kBoth);
    const DWORD handlesBefore = handleCount();
    SystemRequests::forget();
    {
        Win32Awake awake(api);
        awake.setPowerRequest("Lumivo: while PID 4242 runs", kBoth);
        awake.setPowerRequest("Lumivo: until turned off", kBoth);
        EXPECT_LE(SystemRequests::open.size(), 1u) << "the replaced request is closed";
        awake.setPowerRequest(std::nullopt, kBoth);
        EXPECT_TRUE(SystemRequests::open.empty());
        awake.setPowerRequest("Lumivo: held at the end", kBoth);
        // Where Windows refuses, the port says so to the debugger and the session goes on.
        EXPECT_EQ(SystemRequests::open.size(), underWine() ? 0u : 1u);
    }
    EXPECT_EQ(SystemRequests::created, 3);
    EXPECT_TRUE(SystemRequests::open.empty()) << "the last request goes with the adapter";
    EXPECT_EQ(SystemRequests::refused, 0);
    EXPECT_EQ(handleCount(), handlesBefore);
}

// ---- every call, through a table of our own -------------------------------------------------

struct RequestRecord {
    std::vector<std::string> calls;  // "create <reason>", "set system", "clear display", "close"
    // Compared with the whole text of a call; empty, it matches none and every call succeeds.
    std::string refuse;              // the call to refuse: "create", "set system" or "set display"
    DWORD lastInputTick = 0;
    DWORD tickCount = 0;
    bool lastInputFails = false;
    // Starts at 0, which no correct cbSize equals, so a query that never happened would show.
    UINT lastInputSizeSeen = 0;
};

const char* typeName(POWER_REQUEST_TYPE type) {
    return type == PowerRequestSystemRequired    ? "system"
           : type == PowerRequestDisplayRequired ? "display"
                                                 : "other";
}

// Not a real handle. It must not reach the system, which is why create, set, clear and close are
// all replaced together in recorded().
const HANDLE kRequestHandle = reinterpret_cast<HANDLE>(0x4C41);

class RecordedPowerTest : public ::testing::Test {
protected:
    // Static because the replacement calls capture nothing. It is shared by all tests of this
    // fixture, so SetUp has to empty it.
    static inline RequestRecord record;

    void SetUp() override { record = {}; }

    // The system's entry points, but for the power request and input clock calls.
    const AwakeApi api = recorded(systemAwakeApi());

    static AwakeApi recorded(AwakeApi api) {
        api.powerCreateRequest = [](PREASON_CONTEXT context) -> HANDLE {
            std::string call = "create";
            // Reason is a union: SimpleReasonString may be read only when the flags say that it is
            // the member in use.
            if (context->Version != POWER_REQUEST_CONTEXT_VERSION ||
                context->Flags != POWER_REQUEST_CONTEXT_SIMPLE_STRING) {
                call += " (not a simple string)";
            } else {
                call += " " + narrow(context->Reason.SimpleReasonString);
            }
            record.calls.push_back(call);
            return record.refuse == "create" ? INVALID_HANDLE_VALUE : kRequestHandle;
        };
        api.powerSetRequest = [](HANDLE handle, POWER_REQUEST_TYPE type) -> BOOL {
            const std::string call = std::string("set ") + typeName(type);
            record.calls.push_back(handle == kRequestHandle ? call : call + " (wrong handle)");
            // The call is recorded before it is refused, so a refused step still appears in calls.
            // The comparison uses the text without the wrong-handle remark, so refusing "set
            // display" lets "set system" through.
            return record.refuse != call;
        };
        api.powerClearRequest = [](HANDLE handle, POWER_REQUEST_TYPE type) -> BOOL {
            const std::string call = std::string("clear ") + typeName(type);
            record.calls.push_back(handle == kRequestHandle ? call : call + " (wrong handle)");
            return TRUE;
        };
        api.closeHandle = [](HANDLE handle) -> BOOL {
            record.calls.push_back(handle == kRequestHandle ? "close" : "close (wrong handle)");
            return TRUE;
        };
        // A fixed number that the tests look for as "(87)" in the exception text, which shows that
        // the error was taken from this table.
        api.getLastError = []() -> DWORD { return 87; };
        api.getLastInputInfo = [](PLASTINPUTINFO info) -> BOOL {
            // Noted before the failure check, so the size is seen in the failing case as well. On
            // failure dwTime stays untouched, as there is no reading to give.
            record.lastInputSizeSeen = info->cbSize;
            if (record.lastInputFails) return FALSE;
            info->dwTime = record.lastInputTick;
            return TRUE;
        };
        api.getTickCount = []() -> DWORD { return record.tickCount; };
        return api;
    }

    // Cuts each wide character down to one char, which keeps the text intact only for ASCII
    // reasons like those in these tests. The text must not be null and must end with a terminator.
    static std::string narrow(const wchar_t* text) {
        std::string out;
        for (; *text; ++text) out += static_cast<char>(*text);
        return out;
    }
};

TEST_F(RecordedPowerTest, HeldForSystemAndDisplayAndLetGoInReverse) {
    { const PowerRequest request(api, L"Lumivo: until 17:30", kBoth); }
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{"create Lumivo: until 17:30", "set system", "set display",
                                        "clear display", "clear system", "close"}));
}

// A display that may sleep is not asked for: the request holds the system alone.
TEST_F(RecordedPowerTest, ASystemOnlyRequestNeverTouchesTheDisplay) {
    {
        Win32Awake awake(api);
        awake.setPowerRequest("Lumivo: until turned off", AwakeScope::system);
    }
    EXPECT_EQ(record.calls, (std::vector<std::string>{"create Lumivo: until turned off",
                                                      "set system", "clear system", "close"}));
}

TEST_F(RecordedPowerTest, ARefusedStepThrowsAndLeavesNothingHeld) {
    const struct {
        const char* refuse;
        std::vector<std::string> calls;
    } cases[] = {
        {"create", {"create r"}},
        {"set system", {"create r", "set system", "close"}},
        {"set display", {"create r", "set system", "set display", "clear system", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refuse);
        record = {};
        record.refuse = c.refuse;
        try {
            const PowerRequest request(api, L"r", kBoth);
            ADD_FAILURE() << "a refused step must throw";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("(87)"), std::string::npos) << error.what();
        }
        EXPECT_EQ(record.calls, c.calls);
    }
}

TEST_F(RecordedPowerTest, ThePortReplacesClearsAndOutlivesARefusal) {
    {
        Win32Awake awake(api);
        awake.setPowerRequest("Lumivo: a", kBoth);
        awake.setPowerRequest("Lumivo: b", kBoth);
        awake.setPowerRequest(std::nullopt, kBoth);
        awake.setPowerRequest(std::nullopt, kBoth);
        record.refuse = "create";
        EXPECT_NO_THROW(awake.setPowerRequest("Lumivo: refused", kBoth));
        record.refuse.clear();
        awake.setPowerRequest("Lumivo: held at the end", kBoth);
    }
    EXPECT_EQ(
        record.calls,
        (std::vector<std::string>{
            "create Lumivo: a", "set system", "set display", "clear display", "clear system",
            "close", "create Lumivo: b", "set system", "set display", "clear display",
            "clear system", "close", "create Lumivo: refused", "create Lumivo: held at the end",
            "set system", "set display", "clear display", "clear system", "close"}))
        << "the last request goes with the adapter";
}

// The tick count is a 32-bit number of milliseconds, so the difference has to be taken modulo
// 2^32. From 0xFFFFFF00 there are 0x100 ticks to the wrap and 0x100 after it, 0x200 or 512 ms in
// all; a plain comparison would find the input later than now. A failed query gives nullopt, which
// must not be confused with the 0 of input at this very tick.
TEST_F(RecordedPowerTest, TimeSinceInputSurvivesTheTickCountWrap) {
    const struct {
        DWORD lastInput;
        DWORD now;
        std::optional<std::uint32_t> since;
        bool fails;
    } cases[] = {
        {1'000, 5'000, 4'000, false},
        {5'000, 5'000, 0, false},
        {0xFFFF'FF00u, 0x0000'0100u, 0x200, false},  // 49.7 days of uptime rolled over
        {0, 0xFFFF'FFFFu, 0xFFFF'FFFFu, false},
        {0, 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lastInput << " -> " << c.now);
        record.lastInputTick = c.lastInput;
        record.tickCount = c.now;
        record.lastInputFails = c.fails;
        EXPECT_EQ(millisecondsSinceLastInput(api), c.since);
        // GetLastInputInfo demands that the caller fill in cbSize beforehand.
        EXPECT_EQ(record.lastInputSizeSeen, sizeof(LASTINPUTINFO));
    }
}

}  // namespace
}  // namespace lumivo::win32
