// The policy keys as the registry holds them: values of every type, missing keys, and a key that
// refuses to be read, in test keys of the user's own hive.
#include "win32/policy_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "win32/unique_handle.h"

namespace lumivo::win32 {
namespace {

// A key of its own below HKCU for each test, gone afterwards.
class PolicyRegistryTest : public ::testing::Test {
protected:
    // Clearing beforehand as well as afterwards removes what an earlier run that ended before its
    // TearDown left under a reused process id. Usually there is nothing to delete yet; the call
    // then fails and its result is ignored.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str()); }

    PolicyKey key(const wchar_t* leaf, const char* name) const {
        return {HKEY_CURRENT_USER, base + L"\\" + leaf, name};
    }
    // RegSetKeyValueW creates the subkey when it is missing, so a key exists only once a test has
    // set a value in it. The ASSERT returns from this helper alone: a failed write marks the test
    // as failed, but the test runs on.
    static void set(const PolicyKey& at, const wchar_t* name, DWORD type, const void* data,
                    DWORD size) {
        ASSERT_EQ(RegSetKeyValueW(at.root, at.path.c_str(), name, type, data, size), ERROR_SUCCESS);
    }
    static void setDword(const PolicyKey& at, const wchar_t* name, DWORD value) {
        set(at, name, REG_DWORD, &value, sizeof value);
    }

    // Must stay declared before machine and user: members are initialised in declaration order,
    // and both of those call key(), which reads base. The process id gives test processes running
    // at the same time separate subtrees, for example Policies-4242 and Policies-4300.
    const std::wstring base =
        L"Software\\LumivoTests\\Policies-" + std::to_wstring(GetCurrentProcessId());
    const PolicyKey machine = key(L"Machine", "HKLM-test");
    const PolicyKey user = key(L"User", "HKCU-test");
};

// Nothing is set here, so neither key exists. A missing key is the normal state of a PC without
// policies and must stay distinct from a key that refuses to be read, which does report a problem.
TEST_F(PolicyRegistryTest, MissingKeysConfigureNothingAndReportNothing) {
    const PolicyReading reading = readPolicyRegistry(machine, user);
    EXPECT_EQ(reading.policies, EffectivePolicies{});
    EXPECT_TRUE(reading.problems.empty());
}

TEST_F(PolicyRegistryTest, ReadsEachTypeAsTheReaderExpectsIt) {
    const wchar_t text[] = L"1";
    const std::uint64_t wide = 1;
    const BYTE bytes[] = {1, 0, 0, 0};
    const WORD half = 1;
    // The REG_SZ text is two wide characters with its terminator, 4 bytes, and the REG_BINARY case
    // stores the very bytes of the REG_DWORD case. Size and content therefore cannot tell them
    // apart; the type must. The last case is the reverse: the right type with 2 bytes instead of
    // 4, which the registry stores without complaint.
    const struct {
        const wchar_t* what;
        DWORD type;
        const void* data;
        DWORD size;
        bool isDword;
        const char* typeName;
    } cases[] = {
        {L"REG_DWORD", REG_DWORD, bytes, 4, true, "REG_DWORD"},
        {L"REG_SZ", REG_SZ, text, sizeof text, false, "REG_SZ"},
        {L"REG_EXPAND_SZ", REG_EXPAND_SZ, text, sizeof text, false, "REG_EXPAND_SZ"},
        {L"REG_QWORD", REG_QWORD, &wide, sizeof wide, false, "REG_QWORD"},
        {L"REG_BINARY", REG_BINARY, bytes, 4, false, "REG_BINARY"},
        {L"short REG_DWORD", REG_DWORD, &half, sizeof half, false, "REG_DWORD of 2 bytes"},
    };
    for (const auto& c : cases) {
        // Each round overwrites the same value name, so exactly one value is present whatever type
        // the round before stored.
        SCOPED_TRACE(c.what);
        set(machine, L"DisableUpdates", c.type, c.data, c.size);
        std::vector<std::string> problems;
        const RawPolicyValues values = readPolicyValues(machine, problems);
        // A value of the wrong type is no problem at this stage: it is handed on with isDword
        // false and its type name.
        EXPECT_TRUE(problems.empty());
        ASSERT_EQ(values.count("DisableUpdates"), 1u);
        const RawPolicyValue& value = values.at("DisableUpdates");
        EXPECT_EQ(value.isDword, c.isDword);
        EXPECT_EQ(value.typeName, c.typeName);
        if (c.isDword) {
            EXPECT_EQ(value.dword, 1u);
        }
    }
}

TEST_F(PolicyRegistryTest, OnlyTheTablesValuesAreRead) {
    setDword(machine, L"MaxSessionMinutes", 30);
    setDword(machine, L"SomethingElse", 1);
    std::vector<std::string> problems;
    const RawPolicyValues values = readPolicyValues(machine, problems);
    // The unknown name is dropped while reading, so it does not even reach the returned map.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at("MaxSessionMinutes").dword, 30u);
}

TEST_F(PolicyRegistryTest, TheMachineKeyWinsAndBadValuesAreReportedByKey) {
    setDword(machine, L"MaxSessionMinutes", 30);
    setDword(user, L"MaxSessionMinutes", 60);
    setDword(user, L"DisableCursorNudge", 1);
    setDword(machine, L"AllowedNudgeIntervalMin", 500);
    const PolicyReading reading = readPolicyRegistry(machine, user);
    // Precedence goes value by value, not key by key: the machine's 30 beats the user's 60, yet
    // the user's DisableCursorNudge still counts because the machine key does not set it. The 500
    // is outside 5-120, so that policy stays unset instead of being clamped to 120.
    EXPECT_EQ(reading.policies.maxSessionMinutes, 30);
    EXPECT_EQ(reading.policies.disableCursorNudge, true);
    EXPECT_FALSE(reading.policies.allowedNudgeIntervalMin);
    ASSERT_EQ(reading.problems.size(), 1u);
    // Values are named as the reader names them, by the key they stand for.
    EXPECT_EQ(reading.problems[0],
              "Policy HKLM\\Software\\Policies\\Lumivo\\AllowedNudgeIntervalMin ignored: 500 is "
              "outside 5-120");
}

// A key whose access list lets nobody read it (an owner keeps the right to change the list).
class UnreadableKey {
public:
    explicit UnreadableKey(const PolicyKey& at) {
        HKEY created = nullptr;
        if (RegCreateKeyExW(at.root, at.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr) != ERROR_SUCCESS) {
            // Leaves _inForce false, which the test asserts on, so a key that could not be created
            // is not mistaken for a locked one.
            return;
        }
        // Registry access is checked when a key is opened. This handle got its rights before the
        // list changed and keeps them, which is how the destructor can still lift the lock.
        _key.reset(created);
        alignas(ACL) BYTE aclBuffer[64];
        auto* acl = reinterpret_cast<ACL*>(aclBuffer);
        SECURITY_DESCRIPTOR descriptor;
        // A list with no entries grants nobody anything, the opposite of the null list set in the
        // destructor. The descriptor only points at the list, so aclBuffer has to live until
        // RegSetKeySecurity returns. The chain stops at the first failing step.
        _inForce =
            InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
            RegSetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    }
    ~UnreadableKey() {
        // No access list at all: everyone may do everything, so the tear-down can delete it.
        SECURITY_DESCRIPTOR open;
        if (_key && InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE)) {
            RegSetKeySecurity(_key.get(), DACL_SECURITY_INFORMATION, &open);
        }
    }
    UnreadableKey(const UnreadableKey&) = delete;
    UnreadableKey& operator=(const UnreadableKey&) = delete;
    bool inForce() const { return _inForce; }

private:
    UniqueKey _key;
    bool _inForce = false;
};

TEST_F(PolicyRegistryTest, AKeyThatCannotBeReadConfiguresNothingAndIsReported) {
    setDword(user, L"DisableUpdates", 1);
    // Declared inside the test body so that it is destroyed, and the key unlocked, before TearDown
    // deletes the tree.
    const UnreadableKey locked(machine);
    ASSERT_TRUE(locked.inForce());
    const PolicyReading reading = readPolicyRegistry(machine, user);
    EXPECT_EQ(reading.policies.disableUpdates, true) << "the user's key still counts";
    ASSERT_EQ(reading.problems.size(), 1u);
    // 5 is ERROR_ACCESS_DENIED. Unlike a bad value, an unreadable key is reported by the name
    // given in its PolicyKey.
    EXPECT_EQ(reading.problems[0], "Policy HKLM-test could not be read (5)");
}

}  // namespace
}  // namespace lumivo::win32
