// The stand-in's disc, disc list and track objects.
#pragma once

#include <mutex>
#include <vector>

#include "control/catalogue.h"
#include "control/com_support.h"
#include "control/standin_state.h"
#include "idl/polt_control_disc.h"

namespace standin {

class DiscObject final : public IPoltDiscRetrieve, public IPoltDiscLegacy, public ObjectRoot, private LiveObject<STANDIN_OBJECT_DISC> {
    STANDIN_IUNKNOWN
public:
    // A new disc holding `data`, handed out with one reference.
    static HRESULT Create(DiscData data, IPoltDisc** out);

    DiscData Snapshot() const;
    void SetRetrieveOffered(bool offered);

    STANDIN_IDISPATCH
    STDMETHODIMP get_Title(BSTR* title) override;
    STDMETHODIMP get_Artist(BSTR* artist) override;
    STDMETHODIMP get_RankText(BSTR* rank) override;
    STDMETHODIMP get_TrackCount(LONG* count) override;
    STDMETHODIMP GetTrackTitle(LONG track, BSTR* title) override;
    STDMETHODIMP get_IdText(BSTR* id) override;
    STDMETHODIMP get_Compilation(LONG* compilation) override;
    STDMETHODIMP GetTrack(LONG track, IPoltTrack** trackObject) override;
    STDMETHODIMP get_MatchedTrack(LONG* track) override;
    STDMETHODIMP put_MatchedTrack(LONG track) override;
    STDMETHODIMP GetNamedValue(LONG index, BSTR name, BSTR* value) override;
    STDMETHODIMP Clone(IPoltDisc** copy) override;
    STDMETHODIMP RetrieveFullData(LONG options) override;
    STANDIN_RESERVED(7)
    STANDIN_RESERVED(8)
    STANDIN_RESERVED(10)
    STANDIN_RESERVED(12)
    STANDIN_RESERVED(13)
    STANDIN_RESERVED(14)
    STANDIN_RESERVED(16)
    STANDIN_RESERVED(19)
    STANDIN_RESERVED(20)
    STANDIN_RESERVED(22)
    STANDIN_RESERVED(23)
    STANDIN_RESERVED(24)
    STANDIN_RESERVED(25)
    STANDIN_RESERVED(26)
    STANDIN_RESERVED(27)
    STANDIN_RESERVED(28)
    STANDIN_RESERVED(29)
    STANDIN_RESERVED(30)
    STANDIN_RESERVED(31)
    STANDIN_RESERVED(32)
    STANDIN_RESERVED(33)
    STANDIN_RESERVED(34)
    STANDIN_RESERVED(35)
    STANDIN_RESERVED(36)
    STANDIN_RESERVED(37)
    STANDIN_RESERVED(38)
    STANDIN_RESERVED(39)
    STANDIN_RESERVED(40)
    STANDIN_RESERVED(41)
    STANDIN_RESERVED(42)
    STANDIN_RESERVED(43)
    STANDIN_RESERVED(44)
    STANDIN_RESERVED(45)
    STANDIN_RESERVED(46)
    STANDIN_RESERVED(47)
    STANDIN_RESERVED(48)
    STANDIN_RESERVED(49)
    STANDIN_RESERVED(50)
    STANDIN_RESERVED(51)
    STANDIN_RESERVED(52)
    STANDIN_RESERVED(53)
    STANDIN_RESERVED(54)
    STANDIN_RESERVED(55)
    STANDIN_RESERVED(57)
    STANDIN_RESERVED(58)
    STANDIN_RESERVED(60)
    STANDIN_RESERVED(61)
    STANDIN_RESERVED(62)
    STANDIN_RESERVED(63)
    STANDIN_RESERVED(64)
    STANDIN_RESERVED(65)
    STANDIN_RESERVED(66)
    STANDIN_RESERVED(67)
    STANDIN_RESERVED(68)
    STANDIN_RESERVED(69)
    STANDIN_RESERVED(70)
    STANDIN_RESERVED(71)
    STANDIN_RESERVED(72)
    STANDIN_RESERVED(73)
    STANDIN_RESERVED(74)
    STANDIN_RESERVED(78)
    STANDIN_RESERVED(80)
    STANDIN_RESERVED(81)
    STANDIN_RESERVED(82)
    STANDIN_RESERVED(83)
    STANDIN_RESERVED(84)
    STANDIN_RESERVED(85)
    STANDIN_RESERVED(86)
    STANDIN_RESERVED(87)
    STANDIN_RESERVED(88)
    STANDIN_RESERVED(89)
    STANDIN_RESERVED(90)
    STANDIN_RESERVED(91)
    STANDIN_RESERVED(92)
    STANDIN_RESERVED(93)
    STANDIN_RESERVED(94)
    STANDIN_RESERVED(95)
    STANDIN_RESERVED(96)
    STANDIN_RESERVED(97)

private:
    DiscData data_;
    bool retrieveOffered_;
    mutable std::mutex mutex_;

    DiscObject(DiscData data, bool retrieveOffered);
    ~DiscObject() = default;
    void* FindInterface(REFIID riid);
    static bool LegacyOffered();
};

class DiscsObject final : public IPoltDiscs, public ObjectRoot, private LiveObject<STANDIN_OBJECT_DISCS> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(std::vector<ComPtr<IPoltDisc>> discs, IPoltDiscs** out);

    STANDIN_IDISPATCH
    STDMETHODIMP get_Count(LONG* count) override;
    STDMETHODIMP GetDisc(LONG index, IPoltDisc** disc) override;

private:
    const std::vector<ComPtr<IPoltDisc>> discs_;  // fixed at creation

    explicit DiscsObject(std::vector<ComPtr<IPoltDisc>> discs) : discs_(std::move(discs)) {}
    ~DiscsObject() = default;
    void* FindInterface(REFIID riid);
};

class TrackObject final : public IPoltTrack, public ObjectRoot, private LiveObject<STANDIN_OBJECT_TRACK> {
    STANDIN_IUNKNOWN
public:
    static HRESULT Create(const TrackData& track, IPoltTrack** out);

    STANDIN_IDISPATCH
    STDMETHODIMP get_Title(BSTR* title) override;
    STANDIN_RESERVED(8)
    STDMETHODIMP get_Artist(BSTR* artist) override;

private:
    const std::u16string title_;
    const std::u16string artist_;

    TrackObject(std::u16string title, std::u16string artist) : title_(std::move(title)), artist_(std::move(artist)) {}
    ~TrackObject() = default;
    void* FindInterface(REFIID riid);
};

// Discs of the catalogue as a lookup answers them: full, or holding only the matched track.
HRESULT MakeCatalogueDisc(const DiscRef& ref, bool full, IPoltDisc** out);
HRESULT MakeCatalogueDiscs(const std::vector<DiscRef>& refs, bool full, IPoltDiscs** out);

}  // namespace standin
