// An IAccessible for one of the program's own windows: the facts its window gives for the
// control itself, and Windows' standard object for everything else. The object holds only the
// window's handle and asks the window for its facts by message, so a screen reader that keeps
// the object past the control's life gets a refusal, never a dangling pointer.
#include "ui/accessibility/accessible_object.h"

#include <atomic>
#include <exception>
#include <new>
#include <utility>

#include "win32/system_library.h"

namespace lumivo {

namespace {

std::atomic<long> liveObjects{0};

// Private messages of a described window: answer the question below, or run the default action.
// Any program on the desktop may post or send them too, so neither carries anything the window
// would trust: zero (when registering failed) is never one of them.
UINT factsMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"Lumivo.AccessibleFacts");
    return message;
}

UINT defaultActionMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"Lumivo.AccessibleDefaultAction");
    return message;
}

// oleacc and oleaut32 load when a screen reader first asks, so start-up does not pay for them.
struct AccessibilityApi {
    win32::SystemLibrary oleacc{"oleacc.dll"};
    win32::SystemLibrary oleaut32{"oleaut32.dll"};
    HRESULT(WINAPI* createStdAccessibleObject)
    (HWND, LONG, REFIID, void**) = oleacc.find("CreateStdAccessibleObject");
    LRESULT(WINAPI* lresultFromObject)
    (REFIID, WPARAM, LPUNKNOWN) = oleacc.find("LresultFromObject");
    BSTR(WINAPI* sysAllocStringLen)(const OLECHAR*, UINT) = oleaut32.find("SysAllocStringLen");
    HRESULT(WINAPI* variantClear)(VARIANT*) = oleaut32.find("VariantClear");

    static const AccessibilityApi& get() {
        static const AccessibilityApi api;
        return api;
    }
};

// The question an object is asking its window, kept by the asking code on its own thread for
// the length of its own SendMessage. Another program's message finds none here, or one about
// another window, and fills nothing.
struct FactsQuestion {
    HWND window;
    AccessibleFacts& facts;
    bool answered = false;
};
thread_local FactsQuestion* openQuestion = nullptr;

bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(HWND window, IAccessible* standard) : _window(window), _standard(standard) {
        ++liveObjects;
    }
    ~AccessibleObject() {
        _standard->Release();
        --liveObjects;
    }
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --_references;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // What the control tells about itself.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!isSelf(child)) return _standard->get_accName(child, name);
        return _answer(name, [](const AccessibleFacts& facts) { return facts.name; });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        if (!isSelf(child)) return _standard->get_accDescription(child, description);
        return _answer(description, [](const AccessibleFacts& facts) { return facts.description; });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!isSelf(child)) return _standard->get_accDefaultAction(child, action);
        return _answer(action, [](const AccessibleFacts& facts) { return facts.defaultAction; });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!isSelf(child)) return _standard->get_accValue(child, value);
        if (!value) return E_POINTER;
        *value = nullptr;
        AccessibleFacts facts;
        if (!_ask(facts)) return CO_E_OBJNOTCONNECTED;
        if (!facts.value) return _standard->get_accValue(child, value);
        return _toBstr(*facts.value, value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!isSelf(child)) return _standard->get_accRole(child, role);
        if (!role) return E_POINTER;
        AccessibleFacts facts;
        if (!_ask(facts)) return CO_E_OBJNOTCONNECTED;
        role->vt = VT_I4;
        role->lVal = facts.role;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!isSelf(child)) return _standard->get_accState(child, state);
        if (!state) return E_POINTER;
        AccessibleFacts facts;
        if (!_ask(facts)) return CO_E_OBJNOTCONNECTED;
        const HRESULT standard = _standard->get_accState(child, state);
        if (FAILED(standard)) return standard;
        if (state->vt != VT_I4) {
            AccessibilityApi::get().variantClear(state);
            state->vt = VT_I4;
            state->lVal = 0;
        }
        state->lVal |= facts.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!isSelf(child)) return _standard->accDoDefaultAction(child);
        AccessibleFacts facts;
        if (!_ask(facts)) return CO_E_OBJNOTCONNECTED;
        if (facts.defaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
        return ::PostMessageW(_window, defaultActionMessage(), 0, 0) ? S_OK : E_FAIL;
    }

    // Everything else is the standard object's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return _standard->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return _standard->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return _standard->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return _standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return _standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return _standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return _standard->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return _standard->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return _standard->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return _standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return _standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return _standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return _standard->put_accValue(child, value);
    }

private:
    // False once the window is gone or its control no longer answers. The window answers only
    // a question from its own thread: from elsewhere it would not see this thread's question.
    bool _ask(AccessibleFacts& facts) const {
        const UINT message = factsMessage();
        if (message == 0 || !::IsWindow(_window)) return false;
        FactsQuestion question{_window, facts};
        FactsQuestion* const outer = std::exchange(openQuestion, &question);
        ::SendMessageW(_window, message, 0, 0);
        openQuestion = outer;
        return question.answered;
    }

    template <class Pick>
    HRESULT _answer(BSTR* out, Pick pick) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        AccessibleFacts facts;
        if (!_ask(facts)) return CO_E_OBJNOTCONNECTED;
        const std::wstring text = pick(facts);
        if (text.empty()) return S_FALSE;
        return _toBstr(text, out);
    }

    static HRESULT _toBstr(const std::wstring& text, BSTR* out) {
        *out =
            AccessibilityApi::get().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    std::atomic<ULONG> _references{1};
    HWND _window;
    IAccessible* _standard;  // owned: one reference
};

LRESULT answerGetObject(HWND window, WPARAM wParam, LPARAM lParam) {
    const AccessibilityApi* loaded = nullptr;
    try {
        loaded = &AccessibilityApi::get();
    } catch (const std::exception&) {
        // Without oleacc the window still has the system's own answer.
        return ::DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    const AccessibilityApi& api = *loaded;
    IAccessible* standard = nullptr;
    if (FAILED(api.createStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                             reinterpret_cast<void**>(&standard)))) {
        return ::DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    auto* object = new (std::nothrow) AccessibleObject(window, standard);
    if (!object) {
        standard->Release();
        return ::DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    }
    // The result holds a reference of its own until the asker takes the object.
    const LRESULT result = api.lresultFromObject(IID_IAccessible, wParam, object);
    object->Release();
    return result;
}

}  // namespace

std::optional<LRESULT> answerAccessibility(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           const std::function<AccessibleFacts()>& describe,
                                           const std::function<void()>& doDefault) {
    // lParam is a sign-extended LONG on 64-bit Windows.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
        return answerGetObject(window, wParam, lParam);
    }
    if (message == 0) return std::nullopt;
    if (message == factsMessage()) {
        FactsQuestion* const question = openQuestion;
        if (!question || question->window != window || question->answered) return 0;
        question->facts = describe();
        question->answered = true;
        return 1;
    }
    if (message == defaultActionMessage()) {
        if (doDefault) doDefault();
        return 0;
    }
    return std::nullopt;
}

long liveAccessibleObjects() { return liveObjects; }

}  // namespace lumivo
