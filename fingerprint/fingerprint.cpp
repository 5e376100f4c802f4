// CPoltFonolixFingerprint: one FINGERPRINT document and its properties, read by path.
#include "fingerprint/fingerprint.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "component/module_lock.h"
#include "fingerprint/ansi_text.h"
#include "fingerprint/fp_xml.h"
#include "platform/class_factory.h"
#include "platform/typeinfo.h"

namespace {

// Declared ahead because the class below takes the table as a template argument, while its
// definition has to wait for the handlers further down.
extern const DispatchTable kFingerprintTable;

// Counted atomically although the class is single-threaded: a fingerprint travels with file infos that
// the engine's worker threads and the host's thread hold at once.
class CPoltFonolixFingerprint final : public platform::DispatchImpl<IPoltFonolixFingerprint, kFingerprintTable>,
                                      public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    ~CPoltFonolixFingerprint() override { Clear(); }

    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFonolixFingerprint, IFingerprintImpl>(this, riid, ppv);
    }

    // Replaces the held document with a private copy of the bytes, so the caller keeps its buffer
    // and need not end it with a zero. A null buffer, a zero length or a negative length returns
    // before Clear and leaves the earlier document in place. Once Clear has run the old document
    // is gone, even if the allocation then fails.
    STDMETHODIMP SetFPData(char* data, LONG length) override {
        if (!data || length == 0) return S_OK;
        if (length < 0) return E_INVALIDARG;
        Clear();
        text_ = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!text_) return E_OUTOFMEMORY;
        std::memcpy(text_, data, static_cast<size_t>(length));
        text_[length] = '\0';
        // Unparsable text still gives S_OK here: text_ stays set and document_ is null, a pair
        // that Get answers with E_FAIL.
        if (FpXmlParseStr(text_, &document_) != FPXML_OK) document_ = nullptr;  // shows in the getters
        return S_OK;
    }
    STDMETHODIMP get_Type(BSTR* pVal) override { return Get("FINGERPRINT/ALG", pVal); }
    STDMETHODIMP get_Version(BSTR* pVal) override { return Get("FINGERPRINT/VERSION", pVal); }
    STDMETHODIMP get_Signature(BSTR* pVal) override { return Get("FINGERPRINT/DATA", pVal); }
    STDMETHODIMP get_Channels(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/CHANNELS", pVal); }
    STDMETHODIMP get_SampleRate(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/SAMPLE_RATE", pVal); }
    STDMETHODIMP get_SampleSize(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/SAMPLE_SIZE", pVal); }
    STDMETHODIMP get_Offset(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/OFFSET", pVal); }
    STDMETHODIMP get_Duration(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/DURATION", pVal); }
    STDMETHODIMP get_Units(BSTR* pVal) override { return Get("FINGERPRINT/AUDIO/DURATION/UNITS", pVal); }

private:
    // Nulling text_ matters beyond avoiding a second free: if the next allocation fails, Get sees
    // the null and reports that no data is held.
    void Clear() {
        FpXmlFreeTreeRef(&document_);
        std::free(text_);
        text_ = nullptr;
    }

    // Shared body of the getters. E_PENDING means no data was set and E_FAIL means the data did
    // not parse. A path without a value gives S_OK with a null BSTR, so callers must check the
    // pointer as well as the result.
    HRESULT Get(const char* path, BSTR* pVal) {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        if (!text_) return E_PENDING;
        if (!document_) return E_FAIL;
        const char* value = FpXmlGetPathValue(document_, path);
        if (!value) return S_OK;
        *pVal = AnsiToBstr(value);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }

    // Owned, zero-terminated copy from malloc; null is the mark of an empty object.
    char* text_ = nullptr;
    FpXmlElement* document_ = nullptr;
};

// A cast from void* adjusts nothing, so the pointer passed in must have been an IFingerprintImpl
// pointer.
IFingerprintImpl* Self(void* self) { return static_cast<IFingerprintImpl*>(self); }

// One handler is instantiated per getter, with the getter fixed at compile time. The result is
// typed as VT_BSTR before the call, so a missing value is still a well-formed null string.
template <HRESULT (STDMETHODCALLTYPE IFingerprintImpl::*Getter)(BSTR*)>
HRESULT GetText(void* self, VARIANT*, VARIANT* r) {
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    return (Self(self)->*Getter)(&r->bstrVal);
}

// Properties are read-only and take no arguments; the number after each name is its dispatch id.
const DispatchMember kFingerprintMembers[] = {
    {u"Type", 1, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Type>},
    {u"Version", 2, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Version>},
    {u"Signature", 3, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Signature>},
    {u"Channels", 4, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Channels>},
    {u"SampleRate", 5, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_SampleRate>},
    {u"SampleSize", 6, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_SampleSize>},
    {u"Offset", 7, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Offset>},
    {u"Duration", 8, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Duration>},
    {u"Units", 9, DISPATCH_PROPERTYGET, VT_BSTR, 0, {}, GetText<&IFingerprintImpl::get_Units>},
};

const DispatchTable kFingerprintTable = {u"IPoltFonolixFingerprint", &IPoltFonolixFingerprint::iid,
                                         kFingerprintMembers, sizeof kFingerprintMembers / sizeof kFingerprintMembers[0]};

}  // namespace

// The out pointer is cleared first, so it is null on failure. No outer object is passed, as
// aggregation is refused.
HRESULT CreateFingerprintObject(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return platform::CreateInstanceOf<CPoltFonolixFingerprint, platform::Aggregation::Refused>(ModuleLock(), nullptr,
                                                                                             riid, ppv);
}
