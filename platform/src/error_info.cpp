// The per-thread COM error object and the standard error object CreateErrorInfo makes.
#include <atomic>
#include <new>

#include "platform/bstr.h"
#include "platform/com.h"
#include "platform/error_info.h"

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    // IUnknown is answered through IErrorInfo.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IErrorInfo))
            *ppv = static_cast<IErrorInfo*>(this);
        else if (IsEqualIID(riid, IID_ICreateErrorInfo))
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG n = refs_.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* p) override { return Give(source_, p); }
    STDMETHODIMP GetDescription(BSTR* p) override { return Give(description_, p); }
    STDMETHODIMP GetHelpFile(BSTR* p) override { return Give(help_file_, p); }
    STDMETHODIMP GetHelpContext(DWORD* p) override {
        if (!p) return E_INVALIDARG;
        *p = help_context_;
        return S_OK;
    }

    STDMETHODIMP SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR s) override { return Take(source_, s); }
    STDMETHODIMP SetDescription(LPOLESTR s) override { return Take(description_, s); }
    STDMETHODIMP SetHelpFile(LPOLESTR s) override { return Take(help_file_, s); }
    STDMETHODIMP SetHelpContext(DWORD c) override {
        help_context_ = c;
        return S_OK;
    }

private:
    static HRESULT Give(const platform::BStr& value, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = value.Copy();
        return (value.Get() && !*out) ? E_OUTOFMEMORY : S_OK;
    }
    static HRESULT Take(platform::BStr& field, LPCOLESTR s) {
        platform::BStr copy(s);
        if (s && !copy.Get()) return E_OUTOFMEMORY;
        field = std::move(copy);
        return S_OK;
    }

    std::atomic<ULONG> refs_{0};
    GUID guid_ = GUID_NULL;
    platform::BStr source_;
    platform::BStr description_;
    platform::BStr help_file_;
    DWORD help_context_ = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorSlot {
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot() {
        if (info) info->Release();
    }
};
thread_local ThreadErrorSlot t_error;

}  // namespace

PLATFORM_API HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    auto* obj = new (std::nothrow) ErrorObject();
    *pperrinfo = obj;
    if (!obj) return E_OUTOFMEMORY;
    static_cast<ICreateErrorInfo*>(obj)->AddRef();
    return S_OK;
}

PLATFORM_API HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

PLATFORM_API HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = t_error.info;
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

PLATFORM_API HRESULT SetComErrorInfo(HRESULT code, LPCOLESTR description, REFGUID guid, LPCOLESTR source) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return code;
    create->SetGUID(guid);
    create->SetSource(const_cast<LPOLESTR>(source ? source : u""));
    create->SetDescription(const_cast<LPOLESTR>(description ? description : u""));
    create->SetHelpFile(nullptr);
    create->SetHelpContext(0);
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return code;
}

PLATFORM_API void ClearComErrorInfo() { SetErrorInfo(0, nullptr); }
