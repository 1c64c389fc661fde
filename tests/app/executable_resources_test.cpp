// What Explorer and the installer see of Lumivo.exe without running it: its version resource and
// its icon.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_version.h"
#include "win32/unique_handle.h"
#include "win32/wide_text.h"

namespace lumivo::testing {
namespace {

const std::wstring kExecutable = win32::widen(LUMIVO_EXE_PATH);

// Loads the whole version resource into `_block` before each test. The helpers hand out or read
// pointers into that block, so it must not be resized after SetUp.
class ExecutableResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const DWORD size = GetFileVersionInfoSizeW(kExecutable.c_str(), nullptr);
        // A fatal failure in SetUp skips the test body, so the helpers run only on a loaded block.
        ASSERT_NE(size, 0u) << "no version resource";
        _block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(kExecutable.c_str(), 0, size, _block.data()));
    }

    const VS_FIXEDFILEINFO& fixedInfo() {
        void* value = nullptr;
        UINT length = 0;
        EXPECT_TRUE(VerQueryValueW(_block.data(), L"\\", &value, &length));
        return *static_cast<const VS_FIXEDFILEINFO*>(value);
    }

    std::string text(const wchar_t* name) {
        // Looks in one language and code page table only; a string filed under another counts as
        // absent.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        // A missing string yields a readable mismatch in the test's output instead of a null
        // pointer to read.
        if (!VerQueryValueW(_block.data(), path.c_str(), &value, &length)) return "(absent)";
        return win32::narrow(static_cast<const wchar_t*>(value));
    }

private:
    std::vector<std::uint8_t> _block;
};

std::string dottedVersion(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// Compared with the code's release, so that the resource cannot drift from it.
TEST_F(ExecutableResourcesTest, VersionResourceNamesTheRunningRelease) {
    const std::string expected = std::string(kAppVersion) + "." + std::string(kAppBuild);
    const VS_FIXEDFILEINFO& info = fixedInfo();

    EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(dottedVersion(info.dwFileVersionMS, info.dwFileVersionLS), expected);
    EXPECT_EQ(dottedVersion(info.dwProductVersionMS, info.dwProductVersionLS), expected);
    EXPECT_EQ(info.dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(text(L"ProductName"), "Lumivo");
    EXPECT_EQ(text(L"FileVersion"), expected);
    EXPECT_EQ(text(L"ProductVersion"), expected);
    EXPECT_EQ(text(L"OriginalFilename"), "Lumivo.exe");
}

TEST(ExecutableIcon, ExplorerFindsTheProgramsIcon) {
    HICON large = nullptr;
    // Asks for one large icon at index 0 and no small one, so success counts exactly 1.
    ASSERT_EQ(ExtractIconExW(kExecutable.c_str(), 0, &large, nullptr, 1), 1u);
    // An extracted icon belongs to the caller, so it is handed to an owner at once.
    const win32::UniqueIcon icon(large);
    EXPECT_TRUE(icon);
}

}  // namespace
}  // namespace lumivo::testing
