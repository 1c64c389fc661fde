/*
 * Keeps the page's window behind a private State object, so users of the header see none of its
 * parts. State creates a visible child window over the parent's whole client area, and the public
 * methods pass straight through to it.
 */
#include "ui/home_page.h"

#include "core/ports/scheduler.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "ui/brand.h"
#include "win32/window_class.h"

namespace lumivo {

class HomePage::State {
public:
    State(HWND parent, SettingsService& settings, LumivoService& service, Scheduler& scheduler,
          std::function<void()> onQuit)
        : _settings(settings), _service(service), _scheduler(scheduler), _onQuit(std::move(onQuit)) {
        // Registered once, when the first page is made; later pages reuse the class.
        static const win32::WindowClass pageClass([] {
            WNDCLASSEXW description{};
            description.lpfnWndProc = DefWindowProcW;
            description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            description.lpszClassName = L"LumivoHomePage";
            return description;
        }());
        RECT client{};
        GetClientRect(parent, &client);
        _window.reset(CreateWindowExW(0, pageClass.name(), L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                      client.right, client.bottom, parent, nullptr,
                                      pageClass.instance(), nullptr));
    }

    HWND window() const { return _window.get(); }
    void rebuild() { InvalidateRect(_window.get(), nullptr, FALSE); }

private:
    // Held by reference, so the settings, the service and the scheduler must outlive the page.
    SettingsService& _settings;
    LumivoService& _service;
    Scheduler& _scheduler;
    std::function<void()> _onQuit;
    win32::UniqueWindow _window;
};

HomePage::HomePage(HWND parent, SettingsService& settings, LumivoService& service,
                   Scheduler& scheduler, std::function<void()> onQuit)
    : _state(std::make_unique<State>(parent, settings, service, scheduler, std::move(onQuit))) {}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
HomePage::~HomePage() = default;

HWND HomePage::window() const { return _state->window(); }

void HomePage::rebuild() { _state->rebuild(); }

}  // namespace lumivo
