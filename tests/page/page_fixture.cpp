/*
 * Puts a real page inside a visible host window and drives it the way a user would, by sending
 * window messages straight to its controls. SetUp loads the settings and builds the engine, the
 * sessions and the host, but no page, so a test can still change settings, policies or ports
 * before openPage. Work the page posts runs only when the scheduler is told to, which openPage and
 * clickDialogAction do themselves. Dialogs are found afresh on each call by walking the page's
 * child windows.
 */
#include "page_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/services/analytics_service.h"
#include "support/system_page_ports.h"

namespace lumivo::testing {

namespace {

const win32::WindowClass& hostClass() {
    static const win32::WindowClass windowClass([] {
        WNDCLASSEXW description{};
        description.lpfnWndProc = DefWindowProcW;
        description.lpszClassName = L"LumivoPageTestHost";
        return description;
    }());
    return windowClass;
}

// The window that takes typed characters: the field itself or the EDIT inside it.
HWND editOf(HWND field) {
    wchar_t className[16] = {};
    GetClassNameW(field, className, 16);
    if (_wcsicmp(className, L"Edit") == 0) return field;
    return FindWindowExW(field, nullptr, L"Edit", nullptr);
}

// Returning TRUE keeps the enumeration going, so stacked dialogs are all gathered; hidden ones are
// left out.
BOOL CALLBACK collectDialog(HWND child, LPARAM lp) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (wcscmp(className, L"LumivoDialog") == 0 && IsWindowVisible(child)) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
    }
    return TRUE;
}

}  // namespace

void PageFixture::SetUp() {
    settings.load();
    settings.settings.onboardingSeen = true;
    settings.save();
    engine = std::make_unique<LumivoService>(settings, clock, timers, awake, policies);
    sessions = std::make_unique<SessionController>(*engine, sharedHistory());
    const auto& windowClass = hostClass();
    host.reset(CreateWindowExW(0, windowClass.name(), L"Lumivo page test",
                               WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 0, 0, 380, 620,
                               nullptr, nullptr, windowClass.instance(), nullptr));
    // The window was created 380 by 620 overall. Adding the frame and caption here makes the
    // client area that size instead; left and top turn negative, hence the subtractions.
    RECT client{0, 0, 380, 620};
    AdjustWindowRectEx(&client, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
    SetWindowPos(host.get(), nullptr, 0, 0, client.right - client.left,
                 client.bottom - client.top, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(host.get(), SW_SHOWNORMAL);
}

// The page goes first, because destroying the host would also destroy the windows inside it.
void PageFixture::TearDown() {
    page.reset();
    host.reset();
}

void PageFixture::openPage(const UpdateEnvironment* updates) {
    PagePorts ports = systemPagePorts(soundPlayer, startup);
    // Must come before the ports are moved into the page.
    if (modernStandby) ports.modernStandby = [] { return true; };
    page = std::make_unique<HomePage>(
        host.get(), settings, *sessions, *engine, timers, std::move(ports),
        [this] { ++quitRequests; }, updates, &policies);
    page->setUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    timers.runPosted();
    UpdateWindow(page->window());
}

// Sent messages reach even a disabled control, so tests can click a locked one. Posted work is not
// run here.
void PageFixture::click(HWND target) {
    ASSERT_NE(target, nullptr) << "no such control";
    RECT bounds{};
    GetClientRect(target, &bounds);
    const LPARAM centre = MAKELPARAM(bounds.right / 2, bounds.bottom / 2);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    SendMessageW(target, WM_LBUTTONUP, 0, centre);
}

// Selects and clears the old text first, so the new text replaces it; an empty text just empties
// the field.
void PageFixture::type(int id, const std::wstring& text) {
    HWND edit = editOf(control(id));
    ASSERT_NE(edit, nullptr) << "no field " << id;
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_CLEAR, 0, 0);
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}

std::wstring PageFixture::textOf(int id) const {
    wchar_t text[256] = {};
    GetWindowTextW(editOf(control(id)), text, 256);
    return text;
}

std::vector<HWND> PageFixture::dialogs() const {
    std::vector<HWND> found;
    EnumChildWindows(page->window(), collectDialog, reinterpret_cast<LPARAM>(&found));
    std::reverse(found.begin(), found.end());  // Windows lists the topmost first
    return found;
}

std::wstring PageFixture::dialogText(HWND dialog) const {
    wchar_t text[512] = {};
    GetWindowTextW(dialog, text, 512);
    return text;
}

void PageFixture::clickDialogAction(HWND dialog, int actionNumber) {
    HWND action = GetDlgItem(dialog, actionNumber);
    ASSERT_NE(action, nullptr) << "no action " << actionNumber;
    SendMessageW(action, BM_CLICK, 0, 0);
    // Runs what the action posted, so the caller sees its outcome.
    timers.runPosted();
}

// Looks only in the topmost dialog, which dialogs() puts last; null when none is open.
HWND PageFixture::dialogControl(int id) const {
    const std::vector<HWND> open = dialogs();
    return open.empty() ? nullptr : GetDlgItem(open.back(), id);
}

// Binary mode keeps line endings as stored; a missing file reads as empty text.
std::string PageFixture::settingsFileText() const {
    std::ifstream file(profile.dataDir() / "settings.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace lumivo::testing
