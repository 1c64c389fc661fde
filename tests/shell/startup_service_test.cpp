#include "win32/startup_service.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32/executable_path.h"
#include "win32/unique_handle.h"

namespace lumivo::win32 {
namespace {

struct RunValue {
    DWORD type = REG_NONE;
    std::wstring data;
    DWORD bytes = 0;
};

// The "Lumivo" value under root's Run key as the registry holds it, or none.
std::optional<RunValue> readRunValue(HKEY root) {
    DWORD type = 0, bytes = 0;
    // Without a buffer this call reports just the type and the size needed. The second call
    // accepts strings only, so a value such as a DWORD reads as none.
    if (RegGetValueW(root, StartupService::kRunKey, StartupService::kValueName,
                     RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring data(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, StartupService::kRunKey, StartupService::kValueName, RRF_RT_REG_SZ,
                     &type, data.data(), &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The buffer had room for the NUL too; cutting there lets data compare equal to a plain
    // string, while bytes keeps the size with the NUL.
    data.resize(wcslen(data.c_str()));
    return RunValue{type, data, bytes};
}

// The message of the runtime_error that setEnabled throws, or an empty string when it succeeds. An
// exception of another type passes through and fails the test.
std::string errorOf(StartupService& service, bool enabled) {
    try {
        service.setEnabled(enabled);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// Gives root's Run key the access list `acl`; none lets everyone do everything.
void setRunKeyDacl(HKEY root, ACL* acl) {
    HKEY run = nullptr;
    // WRITE_DAC alone is asked for because the key's owner is granted it even when the access list
    // allows nothing but reading. A key that is already gone is left at that, as after
    // removeRunKey.
    if (RegOpenKeyExW(root, StartupService::kRunKey, 0, WRITE_DAC, &run) != ERROR_SUCCESS) return;
    const UniqueKey key(run);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    // TRUE says that an access list is present. Present but null means full access for everyone,
    // whereas a list with no entries would refuse everyone.
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &descriptor);
}

// A throw-away registry root below HKEY_CURRENT_USER with its own Run key, so that paths of
// any shape can be written without touching the user's real start-up entries.
class RunKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY created = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, rootPath.c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        root.reset(created);
        HKEY run = nullptr;
        // Creates the missing keys in between as well. The handle is not needed later, since both
        // the service and the helpers open the key through root.
        ASSERT_EQ(RegCreateKeyExW(root.get(), StartupService::kRunKey, 0, nullptr, 0, KEY_READ,
                                  nullptr, &run, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(run);
    }
    void TearDown() override {
        if (root) setRunKeyDacl(root.get(), nullptr);  // a read-only Run key cannot be deleted
        root.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, rootPath.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\LumivoTests");  // only once it is empty
    }

    // The random number keeps tests that run side by side, or the remains of an aborted run, out
    // of each other's keys.
    const std::wstring rootPath =
        L"Software\\LumivoTests\\" + std::to_wstring(std::random_device{}());
    UniqueKey root;
};

TEST_F(RunKeyTest, OnWritesTheQuotedPathAsAStringWithItsNul) {
    for (const Path& executable : std::vector<Path>{
             L"C:\\Lumivo\\Lumivo.exe", L"C:\\Program Files\\Lumivo Tools\\Lumivo.exe",
             L"D:\\Zo\u00eb's apps\\\U0001F31E\\Lumivo.exe",
             L"\\\\server\\share\\" + std::wstring(300, L'x') + L"\\Lumivo.exe"}) {
        StartupService(root.get(), executable).setEnabled(true);

        const auto value = readRunValue(root.get());
        ASSERT_TRUE(value) << executable.native();
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(value->data, L"\"" + executable.native() + L"\"");
        EXPECT_EQ(value->bytes, (executable.native().size() + 3) * sizeof(wchar_t))
            << "two quotes and the NUL";
    }
}

// How Windows splits the Run value into the program and its arguments when it starts it.
std::vector<std::wstring> argumentsOf(const std::wstring& command) {
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(command.c_str(), &count);
    // When the split fails the pointer is null and the range is empty, whatever count holds;
    // LocalFree accepts null.
    std::vector<std::wstring> arguments(split, split + (split ? count : 0));
    LocalFree(split);
    return arguments;
}

TEST_F(RunKeyTest, StartingHiddenAddsTheTrayArgumentAfterTheWholePath) {
    for (const Path& executable : std::vector<Path>{
             L"C:\\Lumivo\\Lumivo.exe", L"C:\\Program Files\\Lumivo --tray\\Lumivo.exe"}) {
        StartupService service(root.get(), executable);
        service.setEnabled(true, true);
        const auto hidden = readRunValue(root.get());
        ASSERT_TRUE(hidden) << executable.native();
        EXPECT_EQ(hidden->data, L"\"" + executable.native() + L"\" --tray");
        EXPECT_EQ(argumentsOf(hidden->data),
                  (std::vector<std::wstring>{executable.native(), L"--tray"}));

        service.setEnabled(true, false);
        EXPECT_EQ(argumentsOf(readRunValue(root.get())->data),
                  std::vector<std::wstring>{executable.native()})
            << "rewritten without it";
    }
}

TEST_F(RunKeyTest, OnAgainOverwritesAndOffDeletesEvenWhenAbsent) {
    StartupService(root.get(), L"C:\\Old place\\Lumivo.exe").setEnabled(true);
    StartupService(root.get(), L"C:\\New place\\Lumivo.exe").setEnabled(true);
    EXPECT_EQ(readRunValue(root.get())->data, L"\"C:\\New place\\Lumivo.exe\"");

    StartupService(root.get(), L"C:\\New place\\Lumivo.exe").setEnabled(false);
    EXPECT_FALSE(readRunValue(root.get()));
    // The value was deleted two lines above, so this turns off something already off, which must
    // count as success.
    EXPECT_NO_THROW(StartupService(root.get(), L"C:\\New place\\Lumivo.exe").setEnabled(false));
}

// What a policy does to the Run key: everyone may read it, nobody may write it.
void makeRunKeyReadOnly(HKEY root) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize));
    // The list needs 28 bytes: 8 for its header, 8 for the fixed part of the entry and 12 for the
    // Everyone SID. What the single entry does not allow is denied.
    alignas(ACL) BYTE aclBuffer[128];
    auto* acl = reinterpret_cast<ACL*>(aclBuffer);
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, sid));
    setRunKeyDacl(root, acl);
}

// Takes the whole Software branch below root, so it must be given the throw-away root and not
// HKEY_CURRENT_USER.
void removeRunKey(HKEY root) { RegDeleteTreeW(root, L"Software"); }

// One way to make the Run key unusable, with the complete message that setEnabled must then throw.
struct OpenFailure {
    const char* name;
    void (*breakRunKey)(HKEY root);
    const char* error;
};

class RunKeyOpenFailureTest : public RunKeyTest,
                              public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(RunKeyOpenFailureTest, IsReportedWithTheRegistrysCodeAndChangesNothing) {
    StartupService(root.get(), L"C:\\Lumivo\\Lumivo.exe").setEnabled(true);
    GetParam().breakRunKey(root.get());
    // Read after the damage: none when the key is missing, still present when it is read-only.
    // Neither failed call may change that.
    const auto before = readRunValue(root.get());
    StartupService service(root.get(), L"C:\\Elsewhere\\Lumivo.exe");

    EXPECT_EQ(errorOf(service, true), GetParam().error);
    // Turning off fails too when the key itself cannot be opened, unlike turning off with just the
    // value absent.
    EXPECT_EQ(errorOf(service, false), GetParam().error);
    EXPECT_EQ(readRunValue(root.get()).has_value(), before.has_value());
}

// 2 is ERROR_FILE_NOT_FOUND and 5 is ERROR_ACCESS_DENIED.
INSTANTIATE_TEST_SUITE_P(
    RunKey, RunKeyOpenFailureTest,
    ::testing::Values(OpenFailure{"Missing", removeRunKey, "Cannot open Run key (2)"},
                      OpenFailure{"ReadOnly", makeRunKeyReadOnly, "Cannot open Run key (5)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own configuration: the user's Run key and the running executable's path.
class UserRunKeyTest : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early, so no start-up entry for the test program
    // stays behind.
    void TearDown() override {
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, StartupService::kRunKey, 0, KEY_SET_VALUE, &run) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(run, StartupService::kValueName);
            RegCloseKey(run);
        }
    }
};

TEST_F(UserRunKeyTest, OnNamesTheRunningExecutableAndOffRemovesIt) {
    StartupService().setEnabled(true);
    const auto value = readRunValue(HKEY_CURRENT_USER);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value->data, L"\"" + executablePath().native() + L"\"");

    StartupService().setEnabled(false);
    EXPECT_FALSE(readRunValue(HKEY_CURRENT_USER));
}

}  // namespace
}  // namespace lumivo::win32
