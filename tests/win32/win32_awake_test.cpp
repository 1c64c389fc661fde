#include "win32/win32_awake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "win32/awake_api.h"
#include "win32/message_pump.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {
namespace {

using testing::pumpUntil;

// ---- execution state -------------------------------------------------------------------------

// Windows keeps the execution state per thread: each case gets a fresh one, and the state it
// leaves is read back from the previous-state result of one more call.
EXECUTION_STATE stateLeftBy(bool first, bool second,
                            AwakeScope scope = AwakeScope::systemAndDisplay) {
    EXECUTION_STATE left = 0;
    std::thread caller([&] {
        setLumivo(first, scope);
        setLumivo(second, scope);
        left = ::SetThreadExecutionState(ES_CONTINUOUS);
    });
    caller.join();
    return left;
}

TEST(SetLumivo, LeavesExactlyTheRequestedFlags) {
    const struct {
        bool first;
        bool second;
        EXECUTION_STATE left;
    } cases[] = {
        {true, false, ES_CONTINUOUS},
        {false, true, ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED},
        {true, true, ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        EXPECT_EQ(stateLeftBy(c.first, c.second), c.left);
    }
    // A display that may sleep: the system alone is required, and off still clears it.
    EXPECT_EQ(stateLeftBy(false, true, AwakeScope::system), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    EXPECT_EQ(stateLeftBy(true, false, AwakeScope::system), ES_CONTINUOUS);
}

// ---- the real cursor -------------------------------------------------------------------------

using UniqueHook = Unique<HHOOK, &::UnhookWindowsHookEx>;

// Injected mouse moves as a low-level hook sees them; the hook runs in the installing thread's
// message loop.
class InjectedMoves {
public:
    InjectedMoves()
        : _hook(::SetWindowsHookExW(WH_MOUSE_LL, &record, ::GetModuleHandleW(nullptr), 0)) {
        // The list is static and outlives each object, so moves from an earlier instance are
        // dropped here. Clearing after the hook is installed loses nothing, because the callback
        // can only run once this thread pumps messages.
        _seen.clear();
    }
    bool installed() const { return static_cast<bool>(_hook); }
    static const std::vector<POINT>& seen() { return _seen; }

private:
    // The details are dereferenced only after the code proves to be HC_ACTION. Moves made by a
    // real mouse lack the injected flag and are left out, and passing the event on lets the cursor
    // still move.
    static LRESULT CALLBACK record(int code, WPARAM message, LPARAM details) {
        const auto* move = reinterpret_cast<const MSLLHOOKSTRUCT*>(details);
        if (code == HC_ACTION && message == WM_MOUSEMOVE && (move->flags & LLMHF_INJECTED)) {
            _seen.push_back(move->pt);
        }
        return ::CallNextHookEx(nullptr, code, message, details);
    }

    // A hook procedure is a plain function with no pointer to an object, so what it records has to
    // be static.
    static inline std::vector<POINT> _seen;
    UniqueHook _hook;
};

TEST(JiggleCursor, MovesOneUnitRightAndBack) {
    constexpr POINT kStart{400, 300};
    // The cursor is placed before the hook exists, so this placement cannot appear among the
    // recorded moves.
    ASSERT_TRUE(::SetCursorPos(kStart.x, kStart.y));
    InjectedMoves moves;
    ASSERT_TRUE(moves.installed());

    // SendInput waits for low-level hooks, and they run in the hooking thread's message loop: the
    // nudge goes to a worker while this thread pumps.
    std::atomic<bool> finished = false;
    // An exception leaving the thread function would end the process, so it is carried over here.
    // It is written before the flag is set and read only after the join.
    std::exception_ptr failure;
    std::thread nudger([&] {
        try {
            jiggleCursor();
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached after a throw as well, so the pump does not wait for a nudge that has already
        // failed.
        finished = true;
    });
    const bool done = pumpUntil([&] { return finished.load(); });
    // The join comes before the assertions because a failed ASSERT returns at once, and destroying
    // a thread that is still joinable terminates the process.
    nudger.join();
    ASSERT_TRUE(done);
    ASSERT_FALSE(failure);

    // From (400, 300) the hook should see (401, 300) and then (400, 300) again.
    const std::vector<POINT> expected{{kStart.x + 1, kStart.y}, kStart};
    ASSERT_EQ(InjectedMoves::seen().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(InjectedMoves::seen()[i].x, expected[i].x) << "move " << i;
        EXPECT_EQ(InjectedMoves::seen()[i].y, expected[i].y) << "move " << i;
    }
    POINT end{};
    ASSERT_TRUE(::GetCursorPos(&end));
    EXPECT_EQ(end.x, kStart.x);
    EXPECT_EQ(end.y, kStart.y);
}

// ---- power status ----------------------------------------------------------------------------

TEST(GetPowerInfo, AgreesWithTheSystemStatus) {
    SYSTEM_POWER_STATUS status{};
    ASSERT_TRUE(::GetSystemPowerStatus(&status));
    // Both sides go through the same mapping from raw status to result, so this compares what was
    // read and not how it is worded.
    const PowerInfo expected =
        powerInfoFromStatus(status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent);

    const PowerInfo info = getPowerInfo();
    EXPECT_EQ(info.percent, expected.percent);
    EXPECT_EQ(info.onAc, expected.onAc);
    EXPECT_EQ(info.label, expected.label);
}

// ---- paths a healthy system never takes, through a table of our own -------------------------

struct ApiRecord {
    // Counts successful allocations only; a forced failure returns before the increment.
    int allocations = 0;
    int frees = 0;
    int sleeps = 0;
    bool failAllocation = false;
    std::vector<UINT> sendResults;  // answered in order, then 1
    std::vector<std::vector<unsigned char>> sentBytes;
    std::vector<int> sentSizes;
    std::optional<SYSTEM_POWER_STATUS> powerStatus;  // none: the call fails
    // A copy of the caller's buffer taken before anything is written to it, kept even when the
    // call is then made to fail.
    std::vector<unsigned char> statusBufferOnEntry;
    std::optional<std::vector<unsigned char>> sessionInfo;  // none: the session service cannot tell
    std::vector<void*> sessionInfoFrees;
};

// The real allocator, counted, with SendInput, Sleep and GetSystemPowerStatus under the test's
// control. Entries are plain function pointers, so what they record lives in static members.
class AwakeApiTest : public ::testing::Test {
protected:
    // Shared by all tests of the fixture, so it is reset before each one; tests that loop over
    // cases reset it again for each case.
    static inline ApiRecord record;

    void SetUp() override { record = {}; }

    static std::vector<unsigned char> bytesOf(const void* data, std::size_t size) {
        const auto* first = static_cast<const unsigned char*>(data);
        return std::vector<unsigned char>(first, first + size);
    }

    const AwakeApi api{
        .setThreadExecutionState = systemAwakeApi().setThreadExecutionState,
        .sendInput = [](UINT count, LPINPUT inputs, int size) -> UINT {
            record.sentBytes.push_back(bytesOf(inputs, count * sizeof(INPUT)));
            record.sentSizes.push_back(size);
            // The call is already recorded, so the first one has index 0. With results {1, 0}, the
            // first call returns 1, the second 0 and a third would return 1.
            const std::size_t call = record.sentBytes.size() - 1;
            return call < record.sendResults.size() ? record.sendResults[call] : 1;
        },
        .sleep = [](DWORD) { ++record.sleeps; },
        .getSystemPowerStatus = [](LPSYSTEM_POWER_STATUS status) -> BOOL {
            record.statusBufferOnEntry = bytesOf(status, sizeof *status);
            if (!record.powerStatus) return FALSE;
            *status = *record.powerStatus;
            return TRUE;
        },
        .coTaskMemAlloc = [](SIZE_T size) -> LPVOID {
            if (record.failAllocation) return nullptr;
            ++record.allocations;
            return systemAwakeApi().coTaskMemAlloc(size);
        },
        .coTaskMemFree =
            [](LPVOID block) {
                ++record.frees;
                systemAwakeApi().coTaskMemFree(block);
            },
        .powerCreateRequest = systemAwakeApi().powerCreateRequest,
        .powerSetRequest = systemAwakeApi().powerSetRequest,
        .powerClearRequest = systemAwakeApi().powerClearRequest,
        .closeHandle = systemAwakeApi().closeHandle,
        .getLastError = systemAwakeApi().getLastError,
        .getLastInputInfo = systemAwakeApi().getLastInputInfo,
        .getTickCount = systemAwakeApi().getTickCount,
        .wtsQuerySessionInformationW = [](HANDLE, DWORD, WTS_INFO_CLASS infoClass, LPWSTR* buffer,
                                          DWORD* bytes) -> BOOL {
            if (!record.sessionInfo || infoClass != 25) return FALSE;  // WTSSessionInfoEx
            *buffer = reinterpret_cast<LPWSTR>(record.sessionInfo->data());
            *bytes = static_cast<DWORD>(record.sessionInfo->size());
            return TRUE;
        },
        .wtsFreeMemory = [](PVOID block) { record.sessionInfoFrees.push_back(block); },
    };
};

// The INPUT record of a relative mouse move by dx, byte for byte as a 64-bit SendInput reads it.
std::vector<unsigned char> relativeMove(std::int32_t dx) {
    // A 64-bit INPUT takes 40 bytes: the type at 0, then the union aligned to 8, with dx at 8, dy
    // at 12, mouseData at 16 and dwFlags at 20. A dx of -1 fills bytes 8 to 11 with 0xFF.
    std::vector<unsigned char> bytes(40, 0);
    bytes[0] = INPUT_MOUSE;
    std::memcpy(&bytes[8], &dx, sizeof dx);
    bytes[20] = MOUSEEVENTF_MOVE;
    return bytes;
}

TEST_F(AwakeApiTest, NudgeSendsTwoRelativeMovesThroughOneBuffer) {
    jiggleCursor(api);
    EXPECT_EQ(record.sentBytes, (std::vector{relativeMove(1), relativeMove(-1)}));
    EXPECT_EQ(record.sentSizes, (std::vector{40, 40}));
    // One pause follows each accepted event, the last one included.
    EXPECT_EQ(record.sleeps, 2);
    EXPECT_EQ(record.allocations, 1);
    EXPECT_EQ(record.frees, 1);
}

TEST_F(AwakeApiTest, RejectedEventStopsTheNudgeAndStillFreesTheBuffer) {
    const struct {
        std::vector<UINT> results;
        std::size_t eventsSent;
        int pauses;
    } cases[] = {
        {{0}, 1, 0},     // the first event is refused: the second is never sent
        {{1, 0}, 2, 1},  // the way back is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eventsSent);
        record = {};
        record.sendResults = c.results;
        try {
            jiggleCursor(api);
            ADD_FAILURE() << "a refused event must throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "SendInput failed");
        }
        EXPECT_EQ(record.sentBytes.size(), c.eventsSent);
        EXPECT_EQ(record.sleeps, c.pauses);
        EXPECT_EQ(record.allocations, 1);
        EXPECT_EQ(record.frees, 1);
    }
}

TEST_F(AwakeApiTest, FailedAllocationThrowsAndCallsNothing) {
    record.failAllocation = true;
    // A failed allocation gives a different exception type from a refused event, which throws
    // std::runtime_error.
    EXPECT_THROW(jiggleCursor(api), std::invalid_argument);
    EXPECT_THROW(getPowerInfo(api), std::invalid_argument);
    EXPECT_TRUE(record.sentBytes.empty());
    EXPECT_TRUE(record.statusBufferOnEntry.empty());
    EXPECT_EQ(record.frees, 0);
}

TEST_F(AwakeApiTest, PowerInfoReadsTheLeadingStatusBytesFromAZeroedBuffer) {
    SYSTEM_POWER_STATUS status{};
    status.ACLineStatus = 255;  // unknown: not on mains
    status.BatteryFlag = 8;     // charging
    status.BatteryLifePercent = 80;
    record.powerStatus = status;

    const PowerInfo info = getPowerInfo(api);
    EXPECT_EQ(info.label, "Battery 80% - charging");
    EXPECT_EQ(info.percent, 80);
    EXPECT_FALSE(info.onAc);
    // Twelve bytes are the whole SYSTEM_POWER_STATUS: four single-byte fields and two DWORDs. They
    // must be zero before the system call fills them.
    EXPECT_EQ(record.statusBufferOnEntry, std::vector<unsigned char>(12, 0));
    EXPECT_EQ(record.allocations, 1);
    EXPECT_EQ(record.frees, 1);
}

TEST_F(AwakeApiTest, FailedStatusCallIsUnknownMainsPower) {
    // The fresh record holds no power status, so the call returns FALSE. The result then counts as
    // mains power, unlike the line status 255 of a successful call, which does not.
    const PowerInfo info = getPowerInfo(api);
    EXPECT_EQ(info.label, "Power: unknown");
    EXPECT_EQ(info.percent, std::nullopt);
    EXPECT_TRUE(info.onAc);
    EXPECT_EQ(record.frees, 1);
}

// WTSINFOEXW at level 1 as the session service fills it in: the level, then (aligned for the
// 64-bit times further on) the session's id, connection state and lock flags.
std::vector<unsigned char> sessionInfoEx(DWORD level, LONG flags, std::size_t size = 160) {
    std::vector<unsigned char> bytes(size, 0);
    std::memcpy(bytes.data(), &level, sizeof level);
    std::memcpy(bytes.data() + 16, &flags, sizeof flags);
    return bytes;
}

TEST_F(AwakeApiTest, TheSessionIsLockedOnlyWhenTheSessionServiceSaysSo) {
    const struct {
        const char* answer;
        std::optional<std::vector<unsigned char>> info;
        bool locked;
    } cases[] = {
        {"locked", sessionInfoEx(1, 0), true},
        {"unlocked", sessionInfoEx(1, 1), false},
        {"unknown", sessionInfoEx(1, -1), false},
        {"another level", sessionInfoEx(2, 0), false},
        {"cut short", sessionInfoEx(1, 0, 12), false},
        {"no answer (Wine, no session service)", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        record = {};
        record.sessionInfo = c.info;
        EXPECT_EQ(sessionIsLocked(api), c.locked);
        const std::size_t answered = record.sessionInfo ? 1 : 0;
        // Asserted before the element is read below; the pointer given back must be the very one
        // handed out.
        ASSERT_EQ(record.sessionInfoFrees.size(), answered) << "every answer is given back";
        if (answered) {
            EXPECT_EQ(record.sessionInfoFrees[0], record.sessionInfo->data());
        }
    }
    // Asks the real session, so it holds only while the desktop running the tests is unlocked.
    EXPECT_FALSE(Win32Awake().sessionIsLocked()) << "this desktop is not locked";
}

TEST(Win32Awake, ServesTheEngineThroughThePort) {
    Win32Awake awake;
    AwakePrimitives& port = awake;
    EXPECT_EQ(port.getPowerInfo().label, getPowerInfo().label);
    EXPECT_NO_THROW(port.jiggleCursor());

    EXECUTION_STATE left = 0;
    std::thread caller([&] {
        port.setLumivo(true, AwakeScope::systemAndDisplay);
        left = ::SetThreadExecutionState(ES_CONTINUOUS);
    });
    caller.join();
    EXPECT_EQ(left, ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
}

}  // namespace
}  // namespace lumivo::win32
