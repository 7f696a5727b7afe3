#include "mainwindow/ClockAccessible.h"

#include <oleacc.h>

#include <new>

#include "win32/SystemLibrary.h"
#include "win32/TextConversion.h"

namespace vesper {

namespace {
using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);
using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);

// The GUI thread in a single-threaded apartment, which handing an object to
// a client needs: once, at the first request, never left (objects live on
// with the clients). S_FALSE (already in one) and RPC_E_CHANGED_MODE (in
// the multi-threaded one) are apartments all the same.
bool EnterApartment(const win::SystemLibrary& ole32) {
    const auto enter = ole32.Find<CoInitializeExFn>("CoInitializeEx");
    if (!enter) return false;
    const HRESULT hr = enter(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

// oleacc, and ole32 and oleaut32 (which oleacc brings anyway), from the
// system folder at the first request, kept for the run: objects handed to
// clients call into them until the clients let go, which may be after the
// window is gone.
struct OleAcc {
    win::SystemLibrary ole32{L"ole32.dll"};
    win::SystemLibrary oleacc{L"oleacc.dll"};
    win::SystemLibrary oleaut32{L"oleaut32.dll"};
    bool apartment = EnterApartment(ole32);
    ClockAccessible::Calls calls =
        apartment ? ClockAccessible::Calls{oleacc.Find<decltype(ClockAccessible::Calls::createStdObject)>(
                                               "CreateStdAccessibleObject"),
                                           oleacc.Find<decltype(ClockAccessible::Calls::resultFromObject)>(
                                               "LresultFromObject")}
                  : ClockAccessible::Calls{};
    SysAllocStringLenFn allocString = oleaut32.Find<SysAllocStringLenFn>("SysAllocStringLen");
};

OleAcc& LoadedOleAcc() {
    static OleAcc* loaded = new OleAcc;  // never freed: see above
    return *loaded;
}

bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}
}  // namespace

// The window's standard object with the clock's name and role; everything
// else is the standard object's answer.
class ClockAccessible::Object final : public IAccessible, public IOleWindow {
public:
    Object(IAccessible* standard, HWND window, ClockAccessible* owner)
        : standard_(standard), window_(window), owner_(owner) {}

    void Detach() noexcept { owner_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleWindow: how a client finds the window of the object it holds.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT* arg) override {
        return standard_->Invoke(id, iid, lcid, flags, params, result, info, arg);
    }

    // IAccessible: the name and the role of the window itself are the clock's.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) return E_POINTER;
        if (!IsSelf(child) || !owner_ || !owner_->words_) return standard_->get_accName(child, name);
        std::wstring text;
        try {
            text = win::Widen(ClockNameText(owner_->words_()));
        } catch (...) {
            return standard_->get_accName(child, name);
        }
        SysAllocStringLenFn alloc = LoadedOleAcc().allocString;
        *name = alloc ? alloc(text.data(), static_cast<UINT>(text.size())) : nullptr;
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) return E_POINTER;
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_CLOCK;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return standard_->get_accParent(parent);
    }
    // The clock is one thing: the face's panel, whose object is this one,
    // is no child of it (a tree walker would go round in a circle).
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT child) override {
        return standard_->accLocation(x, y, w, h, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        if (dir == NAVDIR_FIRSTCHILD || dir == NAVDIR_LASTCHILD) {
            end->vt = VT_EMPTY;
            return S_FALSE;
        }
        return standard_->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
        if (!child) return E_POINTER;
        const HRESULT hr = standard_->accHitTest(x, y, child);
        // Over the face (the panel's window): the clock itself.
        if (hr == S_OK && child->vt == VT_DISPATCH) {
            if (child->pdispVal) child->pdispVal->Release();
            child->vt = VT_I4;
            child->lVal = CHILDID_SELF;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return standard_->put_accValue(child, value);
    }

private:
    ~Object() { standard_->Release(); }

    IAccessible* standard_;  // one reference
    HWND window_;
    ClockAccessible* owner_;
    LONG refs_ = 1;
};

ClockAccessible::ClockAccessible(WordsSource words, Calls calls) : words_(std::move(words)), calls_(calls) {}

ClockAccessible::~ClockAccessible() {
    Detach();
}

std::optional<LRESULT> ClockAccessible::GetObject(HWND window, WPARAM wp, LPARAM lp) {
    // The object id is a 32-bit value that may arrive sign-extended or not.
    if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT) return std::nullopt;
    if (!calls_.createStdObject || !calls_.resultFromObject) {
        const Calls loaded = LoadedOleAcc().calls;
        if (!loaded.createStdObject || !loaded.resultFromObject) return std::nullopt;
        calls_ = loaded;
    }
    const bool first = !object_;
    if (first) {
        IAccessible* standard = nullptr;
        if (FAILED(calls_.createStdObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&standard))) ||
            !standard)
            return std::nullopt;
        object_ = new (std::nothrow) Object(standard, window, this);
        if (!object_) {
            standard->Release();
            return std::nullopt;
        }
    }
    // From now on the frames tell of a change from what the client read.
    if (first && words_) announced_ = words_();
    // A new reference for each request, as the message's documentation asks;
    // a failure is a COM error code, which the client is given as it is.
    return calls_.resultFromObject(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object_));
}

void ClockAccessible::Shown(HWND window, const ClockWords& words) {
    if (!object_ || announced_ == words) return;
    announced_ = words;
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void ClockAccessible::Detach() noexcept {
    if (!object_) return;
    object_->Detach();
    object_->Release();
    object_ = nullptr;
}

}  // namespace vesper
