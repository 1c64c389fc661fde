/*
 * Copies the clipboard's Unicode text into a string of its own. Two scope objects open the
 * clipboard and lock its memory, and they undo this in reverse order on every return. Missing
 * text, a clipboard that does not open and a failed lock all give no value.
 */
#include "ui/widgets/clipboard_text.h"

#include <cwchar>

namespace lumivo {

namespace {

class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : _open(::OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        // Closed only if this scope opened it.
        if (_open) ::CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    explicit operator bool() const { return _open; }

private:
    bool _open;
};

class GlobalLockScope {
public:
    explicit GlobalLockScope(HANDLE memory) : _memory(memory), _data(::GlobalLock(memory)) {}
    ~GlobalLockScope() {
        if (_data) ::GlobalUnlock(_memory);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    const void* data() const { return _data; }

private:
    HANDLE _memory;
    void* _data;
};

}  // namespace

std::optional<std::wstring> clipboardText(HWND owner) {
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
    const OpenClipboardScope clipboard(owner);
    if (!clipboard) return std::nullopt;
    const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT);  // still the clipboard's
    if (!memory) return std::nullopt;
    const GlobalLockScope lock(memory);
    if (!lock.data()) return std::nullopt;
    // The terminating zero is bounded by the block, in case another program left it out.
    const auto* text = static_cast<const wchar_t*>(lock.data());
    // GlobalSize counts bytes, so a block of 12 bytes allows at most 6 characters. The copy is
    // made while the lock still holds.
    return std::wstring(text, ::wcsnlen(text, ::GlobalSize(memory) / sizeof(wchar_t)));
}

}  // namespace lumivo
