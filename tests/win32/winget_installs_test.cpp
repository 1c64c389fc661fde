// winget's entries among the installed programs, as winget writes them for a package given a
// location of its own (the user's) or installed for everyone (the machine's), beside entries of
// other installers.
#include "win32/winget_installs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace lumivo::win32 {
namespace {

constexpr const wchar_t* kUninstallPath =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Installed-program entries of this test alone, gone before and after.
class WingetInstallsTest : public ::testing::Test {
protected:
    void SetUp() override { removeEntries(); }
    void TearDown() override { removeEntries(); }

    struct Entry {
        HKEY root;
        const wchar_t* leaf;
        const wchar_t* packageIdentifier;  // none: another installer's entry
        const wchar_t* installLocation;
    };

    void write(const Entry& entry) const {
        const std::wstring key = entryKey(entry.leaf);
        const auto setText = [&](const wchar_t* name, const std::wstring& text) {
            ASSERT_EQ(RegSetKeyValueW(entry.root, key.c_str(), name, REG_SZ, text.c_str(),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        };
        setText(L"DisplayName", L"Lumivo");
        if (entry.packageIdentifier) setText(L"WinGetPackageIdentifier", entry.packageIdentifier);
        if (entry.installLocation) setText(L"InstallLocation", folder(entry.installLocation));
    }

    // A folder name that no other entry of the prefix holds.
    std::wstring folder(const wchar_t* name) const { return std::wstring(name) + L" " + tag; }

    // The folders found that this test wrote, in the order found.
    std::vector<std::wstring> foldersOfThisTest() const {
        std::vector<std::wstring> ours;
        for (const std::wstring& found : wingetInstallFolders()) {
            if (found.find(tag) != std::wstring::npos) ours.push_back(found);
        }
        return ours;
    }

private:
    std::wstring entryKey(const wchar_t* leaf) const {
        return std::wstring(kUninstallPath) + L"\\LumivoTest-" + tag + L"-" + leaf;
    }
    void removeEntries() const {
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            for (const wchar_t* leaf : {L"user", L"machine", L"other", L"blank"}) {
                RegDeleteTreeW(root, entryKey(leaf).c_str());
            }
        }
    }

    const std::wstring tag = std::to_wstring(GetCurrentProcessId());
};

TEST_F(WingetInstallsTest, NamesTheFoldersOfWingetsEntriesInBothHives) {
    const Entry entries[] = {
        {HKEY_CURRENT_USER, L"user", L"Lumivo.Lumivo", L"D:\\Tools\\Lumivo"},
        {HKEY_LOCAL_MACHINE, L"machine", L"Lumivo.Lumivo",
         L"C:\\Program Files\\WinGet\\Packages\\Lumivo.Lumivo_x"},
        {HKEY_CURRENT_USER, L"other", nullptr, L"C:\\Other installer\\Lumivo"},
        {HKEY_CURRENT_USER, L"blank", L"Lumivo.Lumivo", nullptr},
    };
    for (const Entry& entry : entries) write(entry);

    EXPECT_EQ(foldersOfThisTest(),
              (std::vector<std::wstring>{
                  folder(L"D:\\Tools\\Lumivo"),
                  folder(L"C:\\Program Files\\WinGet\\Packages\\Lumivo.Lumivo_x"),
              }));
}

}  // namespace
}  // namespace lumivo::win32
