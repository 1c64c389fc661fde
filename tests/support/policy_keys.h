#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace lumivo::testing {

// Lumivo's policy keys in both hives as a test sets them, the way Group Policy writes them;
// gone before and after.
class PolicyKeys {
public:
    static constexpr const wchar_t* kPath = L"Software\\Policies\\Lumivo";

    PolicyKeys() { clear(); }
    ~PolicyKeys() { clear(); }
    PolicyKeys(const PolicyKeys&) = delete;
    PolicyKeys& operator=(const PolicyKeys&) = delete;

    static void set(HKEY root, const wchar_t* name, DWORD value) {
        ASSERT_EQ(RegSetKeyValueW(root, kPath, name, REG_DWORD, &value, sizeof value),
                  ERROR_SUCCESS);
    }
    static void clear() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPath);
        RegDeleteTreeW(HKEY_CURRENT_USER, kPath);
    }
};

// What Windows sends every top-level window after a Group Policy refresh; true once `window`
// has handled it.
inline bool broadcastPolicyChange(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy"),
                               SMTO_ABORTIFHUNG, 30000, &result) != 0;
}

}  // namespace lumivo::testing
