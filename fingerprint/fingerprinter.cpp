// CPoltFonolixFingerprinter: WAV files or streamed PCM in, fingerprint objects out, and the
// fingerprint's transport form ("TWFP" tagged text) both ways.
#include "fingerprint/fingerprinter.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "component/module_lock.h"
#include "fingerprint/ansi_text.h"
#include "fingerprint/fingerprint.h"
#include "fingerprint/fp_config.h"
#include "fingerprint/fp_session.h"
#include "fingerprint/wav_source.h"
#include "foundation/memory.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_tree.h"
#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/typeinfo.h"

namespace {

// Highest rate accepted, inclusive: 768000 passes the check in BeginAudioStream and 768001 is
// refused.
constexpr LONG kMaxSampleRate = 768000;

// The fingerprint query document that FingerprintSerialize fills.
constexpr char kQueryDocument[] =
    "<TWFPX_FP_QUERY VERSION=\"1.0\">"
    "<ALGORITHM><NAME>Sorvandelle</NAME><VERSION>1.1</VERSION><QUERY>Sorvandelle&quot;1.1</QUERY></ALGORITHM>"
    "<FP_BLOCKS><FP_BLOCK TYPE=\"SIGNED_INT_16\" COUNT=\"30\" ENCODING=\"ASCII\" SEPARATOR=\" \">0</FP_BLOCK>"
    "</FP_BLOCKS></TWFPX_FP_QUERY>";

// FingerprintDeserialize joins these pieces as head, name, mid, version, data, signature, tail.
// The result has the ALG, VERSION and DATA parts that the fingerprint object looks up by path, but
// no AUDIO element, so the audio properties have nothing to read there.
constexpr char kFingerprintTemplateHead[] = "<FINGERPRINT ALG=\"";
constexpr char kFingerprintTemplateMid[] = "\" VERSION=\"";
constexpr char kFingerprintTemplateData[] =
    "\">\t<DATA TYPE=\"SIGNED_INT_16\" COUNT=\"30\" ENCODING=\"ASCII\" SEPARATOR=\" \">";
constexpr char kFingerprintTemplateTail[] = "</DATA></FINGERPRINT>";

// Values put into the FINGERPRINT template are escaped, so that any text reads back as itself.
std::string EscapeForXml(const char* s, bool attribute) {
    // Each input character is translated once and the output is never rescanned, so an ampersand
    // added by an escape is not escaped again: a<b&c becomes a&lt;b&amp;c. Quotes are replaced
    // only for attribute values, where they could end the value early.
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\'': out += attribute ? "&apos;" : "'"; break;
            default: out += *s;
        }
    }
    return out;
}

// Owns a parsed tree for one scope, so that the many early returns below free it.
struct XmlTree {
    XmlNode* root = nullptr;
    ~XmlTree() { XmlFreeTree(&root); }
};

// Owns text that has to go back through MemFree rather than free or delete.
struct MemText {
    char* text = nullptr;
    ~MemText() {
        if (text) MemFree(text);
    }
};

extern const DispatchTable kFingerprinterTable;

// Counted atomically: the host may pass the object between threads, as it may a fingerprint.
class CPoltFonolixFingerprinter final : public platform::DispatchImpl<IPoltFonolixFingerprinter2, kFingerprinterTable>,
                                        public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IPoltFonolixFingerprinter2, IPoltFonolixFingerprinter>(this, riid, ppv);
    }

    STDMETHODIMP GetSetting(BSTR name, BSTR* pVal) override;
    // Accepts any name and value and stores neither; GetSetting's answers do not change.
    STDMETHODIMP SetSetting(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP GetFileFingerprint(BSTR Filename, IPoltFonolixFingerprint** pVal) override;
    STDMETHODIMP BeginAudioStream(LONG sample_rate, LONG sample_bits, LONG channel_count) override;
    // Folds the completion flag into the result: S_FALSE means that enough audio has arrived. As
    // S_FALSE is a success code, a caller that tests only SUCCEEDED will not notice it.
    STDMETHODIMP WriteAudioData(void* buffer, LONG length) override {
        LONG complete = 0;
        HRESULT hr = WriteAudioData2(buffer, length, &complete);
        if (FAILED(hr)) return hr;
        return complete == 1 ? S_FALSE : S_OK;
    }
    STDMETHODIMP EndAudioStream(IPoltFonolixFingerprint** pVal) override;
    STDMETHODIMP WriteAudioData2(void* buffer, LONG length, LONG* b_complete) override;
    STDMETHODIMP FingerprintSerialize(IPoltFonolixFingerprint* pFingerprint, BSTR* pSerialized) override;
    STDMETHODIMP FingerprintDeserialize(BSTR serialized, IPoltFonolixFingerprint** ppFingerprint) override;

private:
    // Null until a stream is begun, and writing or ending then gives E_FAIL. EndAudioStream leaves
    // it in place, which lets the next BeginAudioStream try to restart it. File fingerprints run
    // through this same session.
    std::unique_ptr<FingerprintSession> session_;
};

STDMETHODIMP CPoltFonolixFingerprinter::GetSetting(BSTR name, BSTR* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!name) return POLTFonolix_UnknownSetting;
    std::string alg = GetAlgorithmName(), ver = GetAlgorithmVersion();
    // Widened byte by byte, which is right for ASCII names only. These strings must outlive the
    // table below, which keeps pointers into them.
    std::u16string alg16(alg.begin(), alg.end()), ver16(ver.begin(), ver.end());
    const struct {
        const char16_t* name;
        const char16_t* answer;
    } settings[] = {
        {u"algorithm_name", alg16.c_str()}, {u"algorithm_version", ver16.c_str()}, {u"is_fixed_length", u"true"},
        {u"fixed_length", u"14210"},        {u"is_unlimited_length", u"false"},
    };
    // The name is read up to its terminating zero, as a plain wide text, not by its BSTR length.
    const size_t name_len = std::char_traits<char16_t>::length(name);
    // The length test turns the suffix match into full equality; without it my_algorithm_name
    // would be taken for algorithm_name.
    for (const auto& s : settings) {
        // Equal ignoring case: same length, and the whole name matches as a suffix.
        if (name_len != std::char_traits<char16_t>::length(s.name) || !EndsWithNoCase(name, s.name)) continue;
        *pVal = SysAllocString(s.answer);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    return POLTFonolix_UnknownSetting;
}

// Starts a stream, replacing any earlier one. The signs are checked before the casts, since a
// negative LONG would turn into a huge unsigned value. Zero bits or channels pass this check and
// are left for the session to judge. A refused format also drops the earlier session, so later
// writes cannot go on feeding it.
STDMETHODIMP CPoltFonolixFingerprinter::BeginAudioStream(LONG sample_rate, LONG sample_bits, LONG channel_count) {
    if (sample_rate <= 0 || sample_rate > kMaxSampleRate || sample_bits < 0 || channel_count < 0) {
        session_.reset();
        return POLTFonolix_UnsupportedAudioFormat;
    }
    // Stream after stream of one format reuses the engine instead of building it again.
    if (session_ && session_->Restart(static_cast<uint32_t>(sample_rate), static_cast<uint32_t>(sample_bits),
                                      static_cast<uint32_t>(channel_count)))
        return S_OK;
    // Freed before the new session is built; resetting straight to the new one would hold two
    // engines in memory at once.
    session_.reset();
    FpStatus status = FP_STATUS_OK;
    // Failure arrives in two ways: a null pointer when the session object itself cannot be
    // allocated, and status for what goes wrong inside its constructor.
    session_.reset(new (std::nothrow) FingerprintSession(static_cast<uint32_t>(sample_rate),
                                                         static_cast<uint32_t>(sample_bits),
                                                         static_cast<uint32_t>(channel_count), nullptr, &status));
    if (!session_) return E_OUTOFMEMORY;
    if (status == FP_STATUS_OK) return S_OK;
    // A bad argument at this point can only be about the rate, bits or channels, so it is reported
    // as an unsupported format.
    return status == FP_STATUS_BAD_ARGUMENT ? POLTFonolix_UnsupportedAudioFormat : E_FAIL;
}

// Passes one buffer to the session. Completion is reported through the flag while the result stays
// S_OK. The flag is written only on success, so after a failure the caller's variable holds its
// old value.
STDMETHODIMP CPoltFonolixFingerprinter::WriteAudioData2(void* buffer, LONG length, LONG* b_complete) {
    if (!session_) return E_FAIL;
    if (!b_complete) return E_POINTER;
    if (length < 0) return E_INVALIDARG;
    FpStatus st = session_->Write(buffer, static_cast<uint32_t>(length));
    if (st == FP_STATUS_COMPLETE) {
        *b_complete = 1;
        return S_OK;
    }
    if (st == FP_STATUS_OK) {
        *b_complete = 0;
        return S_OK;
    }
    return E_FAIL;
}

// Turns a finished stream into a fingerprint object. It succeeds only once the session reports
// completion; ending a stream that is too short gives E_FAIL. The out pointer is written only on
// success, so callers should set it to null beforehand.
STDMETHODIMP CPoltFonolixFingerprinter::EndAudioStream(IPoltFonolixFingerprint** pVal) {
    if (!session_) return E_FAIL;
    if (!pVal) return E_POINTER;
    if (session_->IsComplete() != FP_STATUS_COMPLETE) return E_FAIL;
    const char* text = nullptr;
    uint32_t length = 0;
    FpStatus st = session_->GetDocument(&text, &length);
    if (st == FP_STATUS_NO_MEMORY) return E_OUTOFMEMORY;
    if (st == FP_STATUS_NOT_READY) return POLTFonolix_FPNotAcquired;
    if (st != FP_STATUS_OK) return E_FAIL;
    IPoltFonolixFingerprint* fp = nullptr;
    HRESULT hr = CreateFingerprintObject(IPoltFonolixFingerprint::iid, reinterpret_cast<void**>(&fp));
    if (FAILED(hr)) return hr;
    // SetFPData copies the text, so the new object does not depend on the session's buffer, which
    // a later stream may replace.
    hr = fp->SetFPData(const_cast<char*>(text), static_cast<LONG>(length));
    if (FAILED(hr)) {
        // This is the sole reference, so releasing it destroys the half-made object.
        fp->Release();
        return hr;
    }
    *pVal = fp;
    return S_OK;
}

// Runs a whole file through the streaming calls: open, rewind, check the format, begin, then read
// and write until the session is complete or the file ends. It shares session_ with the caller's
// own streaming, so using it in the middle of a stream discards that stream.
STDMETHODIMP CPoltFonolixFingerprinter::GetFileFingerprint(BSTR Filename, IPoltFonolixFingerprint** pVal) {
    if (!pVal) return E_POINTER;
    std::unique_ptr<AudioSource> source(CreateAudioSourceForFile(Filename));
    if (!source) return POLTFonolix_UnsupportedFileFormat;
    HRESULT hr = source->Rewind();
    if (SUCCEEDED(hr) && !source->IsLinearPcm()) {
        // Refused where its stream would have begun: the earlier stream is gone all the same.
        session_.reset();
        hr = POLTFonolix_UnsupportedAudioFormat;
    }
    // Skipped when the rewind or the format check failed; hr then also keeps the loop below from
    // running and is returned as it is.
    if (SUCCEEDED(hr)) {
        hr = BeginAudioStream(static_cast<LONG>(source->GetSampleRate()), static_cast<LONG>(source->GetSampleSize()),
                              static_cast<LONG>(source->GetChannels()));
    }
    // The engine takes whole frames only; a frame split across two reads waits for its rest.
    const uint64_t frame = static_cast<uint64_t>(source->GetChannels()) * source->GetSampleSize() / 8;
    // Holds the bytes left over between reads. With 16-bit stereo a frame is 2 * 16 / 8 = 4 bytes:
    // a read of 10 bytes writes 8 and keeps 2, and a following read of 6 makes 8, which are all
    // written.
    std::vector<uint8_t> pending;
    while (SUCCEEDED(hr)) {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        hr = source->Read(&data, &length);
        if (FAILED(hr)) break;
        // An empty read marks the end of the file. Bytes of an unfinished last frame still in
        // pending are dropped, and EndAudioStream fails if the audio was too short to complete the
        // session.
        if (length == 0) {
            hr = EndAudioStream(pVal);
            break;
        }
        const uint8_t* write = data;
        size_t count = length;
        // Whole-frame reads go straight from the source's buffer without a copy. Testing frame > 1
        // first also protects the modulo from a zero divisor: one channel of 4 bits gives 4 / 8 =
        // 0.
        const bool staged = frame > 1 && (!pending.empty() || length % frame != 0);
        if (staged) {
            try {
                pending.insert(pending.end(), data, data + length);
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
                break;
            }
            count = static_cast<size_t>(pending.size() / frame * frame);
            // Not even one frame has been gathered yet, so go on reading; hr still holds the
            // success of the read.
            if (count == 0) continue;
            write = pending.data();
        }
        hr = WriteAudioData(const_cast<uint8_t*>(write), static_cast<LONG>(count));
        // Must follow the write, because write points into pending and erasing moves the remaining
        // bytes to the front.
        if (staged) pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
        // The session needs no more audio, so the rest of the file is left unread.
        if (hr == S_FALSE) {
            hr = EndAudioStream(pVal);
            break;
        }
    }
    return hr;
}

// Reads the three parts through the public interface, so it does not depend on the class behind
// the pointer. Getter failures are passed on unchanged; for this module's own object that is
// E_PENDING when it was never given data.
STDMETHODIMP CPoltFonolixFingerprinter::FingerprintSerialize(IPoltFonolixFingerprint* pFingerprint, BSTR* pSerialized) {
    if (!pFingerprint) return E_INVALIDARG;
    if (!pSerialized) return E_POINTER;
    *pSerialized = nullptr;
    platform::BStr type, version, signature;
    HRESULT hr = pFingerprint->get_Type(type.Out());
    if (SUCCEEDED(hr)) hr = pFingerprint->get_Version(version.Out());
    if (SUCCEEDED(hr)) hr = pFingerprint->get_Signature(signature.Out());
    if (FAILED(hr)) return hr;

    XmlTree doc;
    // Parsed afresh on each call, so the values set below change only this copy and the constant
    // stays a clean template.
    if (XmlParseStr(kQueryDocument, &doc.root) != PLAT_OK) return E_FAIL;
    std::string type_a, version_a, signature_a;
    // A text that could never be read back (a part missing or not convertible) is refused.
    if (!BstrToAnsi(type.Get(), &type_a) || !BstrToAnsi(version.Get(), &version_a) ||
        !BstrToAnsi(signature.Get(), &signature_a) || type_a.empty() || version_a.empty() || signature_a.empty())
        return E_FAIL;
    // These paths start below the root element and leave out its name, unlike the getters' paths,
    // which begin with FINGERPRINT. Together with QUERY below, they replace the template's sample
    // values.
    if (XmlSetPathValue(doc.root, "FP_BLOCKS/FP_BLOCK", signature_a.c_str(), 0) != PLAT_OK ||
        XmlSetPathValue(doc.root, "ALGORITHM/NAME", type_a.c_str(), 0) != PLAT_OK ||
        XmlSetPathValue(doc.root, "ALGORITHM/VERSION", version_a.c_str(), 0) != PLAT_OK)
        return E_FAIL;
    // Name and version joined by a double quote, as in Sorvandelle"1.1, the same shape as the
    // template's own QUERY value.
    std::string query = type_a + "\"" + version_a;
    if (XmlSetPathValue(doc.root, "ALGORITHM/QUERY", query.c_str(), 0) != PLAT_OK) return E_FAIL;

    MemText tagged;
    if (XmlToTaggedText("TWFP", doc.root, &tagged.text) != PLAT_OK || !tagged.text) return E_FAIL;
    // Empty tagged text is not an error: the result is then S_OK with a null string.
    if (*tagged.text) {
        *pSerialized = AnsiToBstr(tagged.text);
        if (!*pSerialized) return E_OUTOFMEMORY;
    }
    return S_OK;
}

// The way back from FingerprintSerialize: decodes the tagged text into a tree, takes out the
// signature, name and version, and rebuilds a FINGERPRINT document from them. QUERY is not read,
// since it only repeats the name and version.
STDMETHODIMP CPoltFonolixFingerprinter::FingerprintDeserialize(BSTR serialized, IPoltFonolixFingerprint** ppFingerprint) {
    if (!serialized) return E_INVALIDARG;
    if (!ppFingerprint) return E_POINTER;
    *ppFingerprint = nullptr;
    std::string text;
    if (!BstrToAnsi(serialized, &text)) return E_FAIL;
    XmlTree doc;
    if (TaggedTextToXml("TWFP", text.c_str(), &doc.root) != PLAT_OK || !doc.root) return E_FAIL;
    // The three pointers are used only while doc is alive; their text is copied into document
    // before the function returns.
    const char* signature = XmlGetChildPathValue(doc.root, "FP_BLOCKS/FP_BLOCK");
    const char* name = XmlGetChildPathValue(doc.root, "ALGORITHM/NAME");
    const char* version = XmlGetChildPathValue(doc.root, "ALGORITHM/VERSION");
    if (!signature || !name || !version) return E_FAIL;
    std::string document;
    try {
        document = std::string(kFingerprintTemplateHead) + EscapeForXml(name, true) + kFingerprintTemplateMid +
                   EscapeForXml(version, true) + kFingerprintTemplateData + EscapeForXml(signature, false) +
                   kFingerprintTemplateTail;
    } catch (const std::bad_alloc&) {
        // Turned into a result code because a C++ exception must not cross a COM interface.
        return E_OUTOFMEMORY;
    }
    IPoltFonolixFingerprint* fp = nullptr;
    HRESULT hr = CreateFingerprintObject(IPoltFonolixFingerprint::iid, reinterpret_cast<void**>(&fp));
    if (FAILED(hr)) return hr;
    // The local document may go out of scope afterwards, as the object keeps its own copy. A
    // document that does not parse would not fail here but later, in the getters.
    hr = fp->SetFPData(document.data(), static_cast<LONG>(document.size()));
    if (FAILED(hr)) {
        fp->Release();
        return hr;
    }
    *ppFingerprint = fp;
    return S_OK;
}

// ---- IDispatch ----------------------------------------------------------------------------------

IPoltFonolixFingerprinter2* Self(void* self) { return static_cast<IPoltFonolixFingerprinter2*>(self); }

// The result is made a valid null string first, so the VARIANT is well formed even when the
// setting is unknown.
HRESULT DispGetSetting(void* self, VARIANT* a, VARIANT* r) {
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    return Self(self)->GetSetting(a[0].bstrVal, &r->bstrVal);
}
HRESULT DispSetSetting(void* self, VARIANT* a, VARIANT*) { return Self(self)->SetSetting(a[0].bstrVal, a[1].bstrVal); }
// Moves the caller's reference into the VARIANT without an AddRef, so whoever clears the VARIANT
// releases the fingerprint. On failure, or with a null fp, r is left untouched.
HRESULT ResultFingerprint(HRESULT hr, IPoltFonolixFingerprint* fp, VARIANT* r) {
    if (SUCCEEDED(hr) && fp) {
        r->vt = VT_DISPATCH;
        r->pdispVal = fp;
    }
    return hr;
}
HRESULT DispGetFileFingerprint(void* self, VARIANT* a, VARIANT* r) {
    IPoltFonolixFingerprint* fp = nullptr;
    return ResultFingerprint(Self(self)->GetFileFingerprint(a[0].bstrVal, &fp), fp, r);
}
HRESULT DispBeginAudioStream(void* self, VARIANT* a, VARIANT*) {
    return Self(self)->BeginAudioStream(a[0].lVal, a[1].lVal, a[2].lVal);
}
HRESULT DispEndAudioStream(void* self, VARIANT*, VARIANT* r) {
    IPoltFonolixFingerprint* fp = nullptr;
    return ResultFingerprint(Self(self)->EndAudioStream(&fp), fp, r);
}
// Automation passes a plain IDispatch, so the fingerprint interface has to be queried first; an
// object without it is a type mismatch. A null argument skips the query and reaches
// FingerprintSerialize as null, which answers E_INVALIDARG. The queried reference is released on
// success and failure alike.
HRESULT DispFingerprintSerialize(void* self, VARIANT* a, VARIANT* r) {
    IPoltFonolixFingerprint* fp = nullptr;
    if (a[0].pdispVal &&
        FAILED(a[0].pdispVal->QueryInterface(IPoltFonolixFingerprint::iid, reinterpret_cast<void**>(&fp))))
        return DISP_E_TYPEMISMATCH;
    r->vt = VT_BSTR;
    r->bstrVal = nullptr;
    HRESULT hr = Self(self)->FingerprintSerialize(fp, &r->bstrVal);
    if (fp) fp->Release();
    return hr;
}
HRESULT DispFingerprintDeserialize(void* self, VARIANT* a, VARIANT* r) {
    IPoltFonolixFingerprint* fp = nullptr;
    return ResultFingerprint(Self(self)->FingerprintDeserialize(a[0].bstrVal, &fp), fp, r);
}

// Buffer arguments (WriteAudioData, WriteAudioData2) have no automation type: early-bound only.
const DispatchMember kFingerprinterMembers[] = {
    {u"GetSetting", 1, DISPATCH_METHOD, VT_BSTR, 1, {VT_BSTR}, DispGetSetting},
    {u"SetSetting", 2, DISPATCH_METHOD, VT_EMPTY, 2, {VT_BSTR, VT_BSTR}, DispSetSetting},
    {u"GetFileFingerprint", 3, DISPATCH_METHOD, VT_DISPATCH, 1, {VT_BSTR}, DispGetFileFingerprint},
    {u"BeginAudioStream", 4, DISPATCH_METHOD, VT_EMPTY, 3, {VT_I4, VT_I4, VT_I4}, DispBeginAudioStream},
    {u"EndAudioStream", 6, DISPATCH_METHOD, VT_DISPATCH, 0, {}, DispEndAudioStream},
    {u"FingerprintSerialize", 8, DISPATCH_METHOD, VT_BSTR, 1, {VT_DISPATCH}, DispFingerprintSerialize},
    {u"FingerprintDeserialize", 9, DISPATCH_METHOD, VT_DISPATCH, 1, {VT_BSTR}, DispFingerprintDeserialize},
};

// The member count is computed from the array, so a new row needs no change here. Ids 5 and 7 have
// no row in it.
const DispatchTable kFingerprinterTable = {u"IPoltFonolixFingerprinter2", &IPoltFonolixFingerprinter2::iid,
                                           kFingerprinterMembers,
                                           sizeof kFingerprinterMembers / sizeof kFingerprinterMembers[0]};

}  // namespace

// The new object starts without a session, so BeginAudioStream or GetFileFingerprint has to come
// before any audio result. Aggregation is refused here too.
HRESULT CreateFingerprinterObject(REFIID riid, void** ppv) {
    return platform::CreateInstanceOf<CPoltFonolixFingerprinter, platform::Aggregation::Refused>(ModuleLock(), nullptr,
                                                                                               riid, ppv);
}
