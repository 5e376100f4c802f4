// The stand-in's control object, its lookup service, and the test interface they share.
#pragma once

#include <memory>
#include <mutex>

#include "control/com_support.h"
#include "control/standin_state.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"

namespace standin {

// The last answer of a control's lookups, shared by every lookup service it made.
class LastAnswer {
public:
    void Set(IPoltDisc* disc, IPoltDiscs* discs);
    ComPtr<IPoltDisc> Disc();
    ComPtr<IPoltDiscs> Discs();

private:
    std::mutex mutex_;
    ComPtr<IPoltDisc> disc_;
    ComPtr<IPoltDiscs> discs_;
};

HRESULT GetLastDisc(LastAnswer& answer, IPoltDisc** disc);
HRESULT GetLastDiscs(LastAnswer& answer, IPoltDiscs** discs);

class LookupServiceObject final : public IPoltQueryFactory, public ObjectRoot, private LiveObject<STANDIN_OBJECT_DISC_MATCHER> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(std::shared_ptr<LastAnswer> answer, IDispatch** out);

    STANDIN_IDISPATCH
    STDMETHODIMP LookupWaveform(BSTR type, BSTR version, BSTR signature, LONG completion, LONG* code) override;
    STDMETHODIMP LookupText(BSTR filename, IPoltTag* tag, LONG completion, LONG* code) override;
    STDMETHODIMP LookupByTagId(BSTR id, LONG flags, LONG* code, IPoltDisc** disc) override;
    STDMETHODIMP GetFullDisc(IPoltDisc* disc, LONG mode, LONG flags, IPoltDisc** fullDisc) override;
    STDMETHODIMP TakeResultDisc(IPoltDiscLegacy* disc) override;
    STDMETHODIMP TakeResultDiscs(IPoltDiscs* discs) override;
    STANDIN_RESERVED(13)
    STANDIN_RESERVED(14)
    STDMETHODIMP CompareDiscs(IPoltDisc* a, IPoltDisc* b, LONG flags, LONG* result) override;
    STDMETHODIMP LookupByIds(BSTR idA, BSTR idB, LONG reserved1, LONG reserved2, LONG reserved3,
                             IPoltDisc** disc) override;
    STDMETHODIMP GetLastResultDisc(IPoltDisc** disc) override;
    STDMETHODIMP GetLastResultDiscs(IPoltDiscs** discs) override;

private:
    const std::shared_ptr<LastAnswer> answer_;

    explicit LookupServiceObject(std::shared_ptr<LastAnswer> answer) : answer_(std::move(answer)) {}
    ~LookupServiceObject() = default;
    void* FindInterface(REFIID riid);
    // Keeps a waveform or text answer as the last one and writes its code.
    HRESULT Answer(const LookupAnswer& answer, LONG* code);
};

// The test interface's methods; the control and the test object both derive from it.
class StandInTestBase : public IPoltControlStandInTest {
public:
    STDMETHODIMP Reset() override;
    STDMETHODIMP LoadCatalogueFile(BSTR path) override;
    STDMETHODIMP LoadCatalogueText(BSTR xml) override;
    STDMETHODIMP AddAlbum(BSTR id, BSTR title, BSTR artist, LONG compilation, BSTR rankText,
                          BSTR trackCountText) override;
    STDMETHODIMP AddTrack(BSTR albumId, BSTR trackId, BSTR title, BSTR artist, BSTR signature) override;
    STDMETHODIMP SetAlbumValue(BSTR albumId, BSTR name, BSTR value) override;
    STDMETHODIMP SetTrackDataListValue(BSTR trackId, LONG listId, LONG level, LONG value) override;
    STDMETHODIMP AddFileTag(BSTR filename, BSTR field, BSTR value) override;
    STDMETHODIMP SetVersion(BSTR text) override;
    STDMETHODIMP SetOption(LONG option, LONG value) override;
    STDMETHODIMP SetTagInterfaces(IPoltTag* tag, LONG offerTag2, LONG offerFields2) override;
    STDMETHODIMP SetDiscRetrieve(IPoltDisc* disc, LONG offered) override;
    STDMETHODIMP ScriptAnswer(LONG method, LONG code, BSTR discs) override;
    STDMETHODIMP SetFailure(LONG method, HRESULT hr, LONG count) override;
    STDMETHODIMP SetGate(LONG method, LONG closed) override;
    STDMETHODIMP WaitForCalls(LONG method, LONG count, LONG timeoutMs, LONG* reached) override;
    STDMETHODIMP GetCallCount(LONG method, LONG* count) override;
    STDMETHODIMP GetCallLogSize(LONG* size) override;
    STDMETHODIMP GetCallEntry(LONG index, LONG* method, DWORD* threadId, BSTR* detail) override;
    STDMETHODIMP ClearCallLog() override;
    STDMETHODIMP GetLiveObjects(LONG kind, LONG* count) override;
    STDMETHODIMP GetTakenResult(IPoltDisc** disc, IPoltDiscs** discs) override;
    STDMETHODIMP GetLookupLockState(LONG* depth, DWORD* ownerThread) override;
    STDMETHODIMP MakeDisc(BSTR albumId, LONG matchedTrack, LONG full, IPoltDisc** disc) override;
    STDMETHODIMP MakeDiscs(BSTR discs, LONG full, IPoltDiscs** list) override;

protected:
    StandInTestBase() = default;
    ~StandInTestBase() = default;
};

class ControlObject final : public IPoltControl, public StandInTestBase, public ObjectRoot, private LiveObject<STANDIN_OBJECT_CONTROL> {
    STANDIN_IUNKNOWN
public:
    ControlObject() = default;

    STANDIN_IDISPATCH
    STDMETHODIMP get_Version(BSTR* version) override;
    STDMETHODIMP GetLastResultDisc(IPoltDisc** disc) override;
    STDMETHODIMP GetLastResultDiscs(IPoltDiscs** discs) override;
    STDMETHODIMP CreateObject(LONG kind, IDispatch** object) override;
    STANDIN_RESERVED(8) STANDIN_RESERVED(9) STANDIN_RESERVED(10) STANDIN_RESERVED(11) STANDIN_RESERVED(12)
    STANDIN_RESERVED(13) STANDIN_RESERVED(14) STANDIN_RESERVED(15) STANDIN_RESERVED(16)
    STANDIN_RESERVED(19) STANDIN_RESERVED(20) STANDIN_RESERVED(21) STANDIN_RESERVED(22) STANDIN_RESERVED(23)
    STANDIN_RESERVED(24) STANDIN_RESERVED(25) STANDIN_RESERVED(26) STANDIN_RESERVED(27) STANDIN_RESERVED(28)
    STANDIN_RESERVED(29) STANDIN_RESERVED(30) STANDIN_RESERVED(31) STANDIN_RESERVED(32) STANDIN_RESERVED(33)
    STANDIN_RESERVED(34) STANDIN_RESERVED(35) STANDIN_RESERVED(36) STANDIN_RESERVED(37) STANDIN_RESERVED(38)
    STANDIN_RESERVED(39) STANDIN_RESERVED(40) STANDIN_RESERVED(41) STANDIN_RESERVED(42) STANDIN_RESERVED(43)
    STANDIN_RESERVED(44) STANDIN_RESERVED(45) STANDIN_RESERVED(46) STANDIN_RESERVED(47) STANDIN_RESERVED(48)
    STANDIN_RESERVED(49) STANDIN_RESERVED(50) STANDIN_RESERVED(51) STANDIN_RESERVED(52) STANDIN_RESERVED(53)
    STANDIN_RESERVED(54) STANDIN_RESERVED(55) STANDIN_RESERVED(56) STANDIN_RESERVED(57) STANDIN_RESERVED(58)
    STANDIN_RESERVED(59) STANDIN_RESERVED(60) STANDIN_RESERVED(61) STANDIN_RESERVED(62) STANDIN_RESERVED(63)
    STANDIN_RESERVED(64)

private:
    const std::shared_ptr<LastAnswer> answer_ = std::make_shared<LastAnswer>();

    ~ControlObject() = default;
    void* FindInterface(REFIID riid);
};

// The test interface on its own (class CLSID_PoltControlStandInTest).
class StandInTestObject final : public StandInTestBase, public ObjectRoot, private LiveObject<STANDIN_OBJECT_TEST> {
    STANDIN_IUNKNOWN
public:
    StandInTestObject() = default;

private:
    ~StandInTestObject() = default;
    void* FindInterface(REFIID riid);
};

}  // namespace standin
