#include "engine/jobs/lookup_file.h"

#include <optional>

#include "engine/disc_choice.h"
#include "engine/errors.h"
#include "engine/events.h"
#include "engine/jobs/disc_operations.h"
#include "engine/jobs/file_evidence.h"
#include "engine/jobs/job.h"
#include "engine/jobs/lookup_choice.h"
#include "engine/jobs/result_fetch.h"
#include "engine/manager.h"
#include "matching/text_distance.h"
#include "component/control_object.h"
#include "platform/bstr.h"

using platform::BStr;
using platform::ComPtr;

namespace {

constexpr LONG kHintBits = TEXT_HINT_MULTI_EXACT | TEXT_HINT_MULTI_FUZZY | TEXT_HINT_FUZZY;

// One call of LookupFile. A stage answers the call's HRESULT when the call ends there, nothing when
// it goes on.
class LookupFileJob final : public Job {
public:
    using End = std::optional<HRESULT>;

    LookupFileJob(CPOLTFonolixManager* manager, IPoltFonolixFingerprint* fp, BSTR filename, IPoltTag* tag, LONG mode,
                  LONG eventOnCompletion, LONG* matchCode)
        : Job(manager), fp_(fp), filename_(filename), callerTag_(tag), mode_(mode), eventOnCompletion_(eventOnCompletion),
          matchCode_(matchCode) {}

    HRESULT Execute();

private:
    bool Has(LONG bits) const { return (mode_ & bits) != 0; }
    // Fires a status event; true when the call must stop (the host's abort, a manager shut down, or a
    // frame that holds no lookup service).
    bool Aborted(LONG status, const OLECHAR* filename);
    // The service's answer of the lookup just made: its disc for code 3, its list for 2 and 5.
    HRESULT FetchAnswer(LONG code, ComPtr<IPoltDisc>& disc, ComPtr<IPoltDiscs>& list);

    HRESULT HandOverDisc(IPoltDisc* disc);
    HRESULT HandOverList(IPoltDiscs* list, LONG code);
    // With `countGuided` the count-guided choice on the waveform list, else (or when it chooses
    // nothing) the waveform list with its answer code.
    HRESULT HandOverFromWaveformList(LONG w, bool countGuided);

    End WaveformStage();
    End SettleWaveformAnswer(HRESULT lookupHr, HRESULT fetchHr);
    End LocalChoice();
    HRESULT TextStage();
    void FillHintTag(IPoltTag* hint, BStr* title);
    HRESULT FinalChoice(HRESULT textHr, HRESULT fetchHr);

    IPOLTFonolixManager3* Self() const { return &Manager(); }

    ComPtr<IPoltFonolixFingerprint> fp_;
    BSTR filename_;  // the caller's, valid for the call
    IPoltTag* callerTag_;
    LONG mode_;
    LONG eventOnCompletion_;
    LONG* matchCode_;
    FileEvidence evidence_;

    LONG waveformAnswer_ = 1;
    ComPtr<IPoltDisc> waveformDisc_;
    ComPtr<IPoltDiscs> waveformList_;
    LONG waveformCount_ = 0;
    BStr hintArtist_, hintTitle_;
    LONG textAnswer_ = 1;
    ComPtr<IPoltDisc> textDisc_;
    ComPtr<IPoltDiscs> textList_;
};

bool LookupFileJob::Aborted(LONG status, const OLECHAR* filename) {
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(status, filename, &abort);
    return ShouldAbort(abort) || !Lookup();
}

HRESULT LookupFileJob::FetchAnswer(LONG code, ComPtr<IPoltDisc>& disc, ComPtr<IPoltDiscs>& list) {
    if (code == POLT_LOOKUP_SINGLE) return GetLookupResultDisc(*this, &disc);
    if (code == POLT_LOOKUP_FUZZY_MULTI || code == POLT_LOOKUP_EXACT_MULTI) return GetLookupResultDiscs(*this, &list);
    return S_OK;
}

HRESULT LookupFileJob::HandOverDisc(IPoltDisc* disc) {
    ComPtr<IPoltDiscLegacy> legacy;
    HRESULT hr = disc ? disc->QueryInterface(IPoltDiscLegacy::iid, reinterpret_cast<void**>(&legacy)) : E_POINTER;
    if (SUCCEEDED(hr)) hr = Lookup()->TakeResultDisc(legacy.Get());
    *matchCode_ = 3;
    return hr;
}

HRESULT LookupFileJob::HandOverList(IPoltDiscs* list, LONG code) {
    HRESULT hr = Lookup()->TakeResultDiscs(list);
    *matchCode_ = code;
    return hr;
}

HRESULT LookupFileJob::HandOverFromWaveformList(LONG w, bool countGuided) {
    ChosenDisc chosen;
    if (countGuided && ChooseByTrackCount(Self(), waveformList_.Get(), CountFolderMates(filename_), evidence_.shortPath,
                                        evidence_.tag.Get(), &chosen))
        return HandOverDisc(chosen.disc.Get());
    return HandOverList(waveformList_.Get(), w);
}

HRESULT LookupFileJob::Execute() {
    if (!fp_) {
        mode_ &= ~WAVEFORM_LOOKUP;
        if (!Has(TEXT_LOOKUP)) return E_INVALIDARG;
    }
    if (eventOnCompletion_ != 0 && Has(TEXT_HINT_ALL)) return E_INVALIDARG;
    const bool wantsText = Has(TEXT_LOOKUP | TEXT_LOCAL);
    if (wantsText && !HasFileText(filename_, callerTag_)) return ReportFonolixError(POLTFonolix_NoTextAvailable, nullptr);
    GatherFileEvidence(&Manager(), filename_, callerTag_, wantsText, &evidence_);

    *matchCode_ = 1;
    // Without a lookup service (a manager never initialised or shut down) the frame holds nothing; the
    // first event's abort test then ends the call.
    Init();
    LookupLockHold lock(LookupLock(), u"LookupFile");
    if (Has(WAVEFORM_LOOKUP)) {
        if (End end = WaveformStage()) return *end;
    } else if (!Has(TEXT_LOOKUP)) {
        return E_FAIL;
    }
    return TextStage();
}

LookupFileJob::End LookupFileJob::WaveformStage() {
    if (Aborted(STATUS_FONOLIX_LookingUpWaveForm, filename_)) return E_FAIL;
    BStr type, version, signature;
    HRESULT hr = fp_->get_Type(type.Out());
    if (SUCCEEDED(hr)) hr = fp_->get_Version(version.Out());
    if (SUCCEEDED(hr)) hr = fp_->get_Signature(signature.Out());
    if (FAILED(hr)) return hr;
    // The component completes an asynchronous lookup by itself.
    if (eventOnCompletion_ != 0) return Lookup()->LookupWaveform(type.Get(), version.Get(), signature.Get(), 1, nullptr);
    hr = Lookup()->LookupWaveform(type.Get(), version.Get(), signature.Get(), 0, &waveformAnswer_);
    // Fetched before the next event: a handler's own lookup must not replace this answer.
    const HRESULT fetchHr = FetchAnswer(waveformAnswer_, waveformDisc_, waveformList_);
    if (Aborted(STATUS_FONOLIX_CheckForAbort, nullptr)) return E_FAIL;
    if (FAILED(hr) && !Has(TEXT_LOOKUP)) return hr;
    if (End end = SettleWaveformAnswer(hr, fetchHr)) return end;
    if (End end = LocalChoice()) return end;
    if (!Has(TEXT_LOOKUP)) {
        *matchCode_ = 1;
        return E_FAIL;
    }
    return std::nullopt;
}

LookupFileJob::End LookupFileJob::SettleWaveformAnswer(HRESULT lookupHr, HRESULT fetchHr) {
    switch (waveformAnswer_) {
        case POLT_LOOKUP_SINGLE: {
            if (FAILED(fetchHr)) return fetchHr;
            HRESULT hr = EnsureDiscTrackNum(*this, evidence_.shortPath, evidence_.tag.Get(), waveformDisc_.Get());
            if (FAILED(hr)) return hr;
            // Without a text stage the single waveform disc is always handed over.
            if ((!Has(TEXT_LOOKUP) ||
                 IsMatchAcceptable(waveformDisc_.Get(), evidence_.tag.Get(), evidence_.shortPath)) &&
                AnswersOlderDiscInterface(waveformDisc_.Get()))
                return HandOverDisc(waveformDisc_.Get());
            if (!Has(TEXT_LOOKUP)) return std::nullopt;
            hr = GetDiscArtistAndTitle(waveformDisc_.Get(), nullptr, &hintArtist_, &hintTitle_);
            if (FAILED(hr)) return hr;
            return std::nullopt;
        }
        case POLT_LOOKUP_EXACT_MULTI:
        case POLT_LOOKUP_FUZZY_MULTI: {
            if (FAILED(fetchHr)) return fetchHr;
            const bool goesOn = waveformAnswer_ == POLT_LOOKUP_EXACT_MULTI
                                    ? Has(TEXT_LOOKUP | TEXT_HINT_MULTI_EXACT)
                                    : Has(TEXT_LOOKUP) && Has(TEXT_HINT_FUZZY) && Has(TEXT_HINT_MULTI_FUZZY);
            if (!goesOn) return HandOverList(waveformList_.Get(), waveformAnswer_);
            HRESULT hr = waveformList_->get_Count(&waveformCount_);
            if (FAILED(hr)) return hr;
            return std::nullopt;
        }
        case POLT_LOOKUP_NONE:
            if (!Has(TEXT_LOOKUP)) return lookupHr;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

LookupFileJob::End LookupFileJob::LocalChoice() {
    if (waveformCount_ == 0 || !Has(TEXT_LOCAL)) return std::nullopt;
    ComPtr<IPoltDisc> disc;
    LONG track = 0;
    HRESULT hr = SelectDiscByFilename(Self(), waveformList_.Get(), evidence_.shortPath, evidence_.tag.Get(), &disc,
                                      &track);
    const bool chosen = SUCCEEDED(hr) && AnswersOlderDiscInterface(disc.Get());
    if (chosen && !Has(TEXT_LOOKUP)) return HandOverDisc(disc.Get());
    if (chosen) {
        // The chosen disc stands for the waveform result from here on.
        waveformAnswer_ = POLT_LOOKUP_SINGLE;
        waveformDisc_ = disc;
        hr = GetDiscArtistAndTitle(waveformDisc_.Get(), nullptr, &hintArtist_, &hintTitle_);
        if (FAILED(hr)) return hr;
        return std::nullopt;
    }
    if (!Has(TEXT_LOOKUP)) return HandOverFromWaveformList(waveformAnswer_, true);
    if (waveformAnswer_ == POLT_LOOKUP_EXACT_MULTI) {
        hr = GetDiscArtistAndTitle(nullptr, waveformList_.Get(), &hintArtist_, &hintTitle_);
        if (FAILED(hr)) return hr;
    }
    return std::nullopt;
}

void LookupFileJob::FillHintTag(IPoltTag* hint, BStr* title) {
    IPoltTag* tag = evidence_.tag.Get();
    BStr artist, id, trackNumber, hintText, length, album;
    BStr lengthName(u"TLEN");
    if (!hintArtist_.Empty()) {
        artist = hintArtist_;
    } else if (tag && FAILED(tag->get_Artist(artist.Out()))) {
        artist.Reset();
    }
    if (!hintTitle_.Empty()) {
        *title = hintTitle_;
    } else if (tag && FAILED(tag->get_Title(title->Out()))) {
        title->Reset();
    }
    if (tag) {
        // Texts that cannot be read go into the hint tag as null.
        if (FAILED(tag->get_IdText(id.Out()))) id.Reset();
        if (FAILED(tag->get_TrackNumberText(trackNumber.Out()))) trackNumber.Reset();
        if (FAILED(tag->get_HintText(hintText.Out()))) hintText.Reset();
        if (FAILED(tag->GetNamedField(lengthName.Get(), length.Out()))) length.Reset();
        if (FAILED(tag->get_Album(album.Out()))) album.Reset();
    }
    if (!hint) return;
    hint->put_Artist(artist.Get());
    hint->put_Title(title->Get());
    hint->put_IdText(id.Get());
    hint->put_TrackNumberText(trackNumber.Get());
    hint->put_HintText(hintText.Get());
    hint->SetNamedField(lengthName.Get(), length.Get());
    hint->put_Album(album.Get());
}

HRESULT LookupFileJob::TextStage() {
    if (Aborted(STATUS_FONOLIX_LookingUpText, filename_)) return E_FAIL;
    ComPtr<IPoltTag> hint;
    // Without a hint tag the lookup is made with no tag.
    if (FAILED(CreateControlObject(CLSID_PoltTag, IPoltTag::iid, reinterpret_cast<void**>(&hint)))) hint.Reset();
    BStr title;
    FillHintTag(hint.Get(), &title);
    if (Aborted(STATUS_FONOLIX_CheckForAbort, nullptr)) return E_FAIL;
    // With a title the file name is not passed: the service would take texts from it.
    const HRESULT textHr =
        Lookup()->LookupText(title.Empty() ? filename_ : nullptr, hint.Get(), eventOnCompletion_, &textAnswer_);
    const HRESULT fetchHr =
        textAnswer_ == POLT_LOOKUP_EXACT_MULTI ? S_OK : FetchAnswer(textAnswer_, textDisc_, textList_);
    if (Aborted(STATUS_FONOLIX_CheckForAbort, nullptr)) return E_FAIL;
    if (FAILED(textHr) && !Has(WAVEFORM_LOOKUP)) return textHr;
    return FinalChoice(textHr, fetchHr);
}

HRESULT LookupFileJob::FinalChoice(HRESULT textHr, HRESULT fetchHr) {
    LONG t = textAnswer_;
    // Answer 4 and codes without a meaning here bring no disc, like answer 1.
    if (t != POLT_LOOKUP_SINGLE && t != POLT_LOOKUP_FUZZY_MULTI && t != POLT_LOOKUP_EXACT_MULTI) t = POLT_LOOKUP_NONE;
    LONG w = Has(WAVEFORM_LOOKUP) ? waveformAnswer_ : POLT_LOOKUP_NONE;
    // A disc the service cannot take is no choice.
    if (w == POLT_LOOKUP_SINGLE && !AnswersOlderDiscInterface(waveformDisc_.Get())) w = POLT_LOOKUP_NONE;
    const bool waveformList = w == POLT_LOOKUP_EXACT_MULTI || w == POLT_LOOKUP_FUZZY_MULTI;
    IPoltTag* tag = evidence_.tag.Get();
    const OLECHAR* shortPath = evidence_.shortPath;

    if (t == POLT_LOOKUP_SINGLE) {
        if (FAILED(fetchHr)) return fetchHr;
        HRESULT hr = EnsureDiscTrackNum(*this, shortPath, tag, textDisc_.Get());
        if (FAILED(hr)) return hr;
        if (!AnswersOlderDiscInterface(textDisc_.Get())) {
            t = POLT_LOOKUP_NONE;
        } else {
            if (IsMatchAcceptable(textDisc_.Get(), tag, shortPath)) return HandOverDisc(textDisc_.Get());
            if (w == POLT_LOOKUP_SINGLE) return HandOverDisc(waveformDisc_.Get());
            if (waveformList) return HandOverFromWaveformList(w, Has(TEXT_HINT_MULTI_EXACT | TEXT_HINT_MULTI_FUZZY));
            return HandOverDisc(textDisc_.Get());
        }
    }
    if (t == POLT_LOOKUP_FUZZY_MULTI) {
        if (FAILED(fetchHr)) return fetchHr;
        ChosenDisc chosen;
        if (w == POLT_LOOKUP_SINGLE) {
            if (!IsMatchAcceptable(waveformDisc_.Get(), tag, shortPath) && Has(TEXT_HINT_MULTI_FUZZY | TEXT_HINT_FUZZY) &&
                ChooseByTrackCount(Self(), textList_.Get(), CountFolderMates(filename_), shortPath, tag, &chosen))
                return HandOverDisc(chosen.disc.Get());
            return HandOverDisc(waveformDisc_.Get());
        }
        if (waveformList) {
            if (Has(kHintBits)) {
                ComPtr<IPoltDisc> mixed = ChooseFromBothAnswers(Self(), waveformList_.Get(), textList_.Get(),
                                                                CountFolderMates(filename_), shortPath, tag);
                if (mixed) return HandOverDisc(mixed.Get());
            }
            return w == POLT_LOOKUP_EXACT_MULTI ? HandOverList(waveformList_.Get(), w)
                                                : HandOverList(textList_.Get(), POLT_LOOKUP_FUZZY_MULTI);
        }
        if (Has(TEXT_HINT_MULTI_FUZZY | TEXT_HINT_FUZZY) &&
            ChooseByTrackCount(Self(), textList_.Get(), CountFolderMates(filename_), shortPath, tag, &chosen))
            return HandOverDisc(chosen.disc.Get());
        return HandOverList(textList_.Get(), POLT_LOOKUP_FUZZY_MULTI);
    }
    if (t == POLT_LOOKUP_NONE) {
        if (w == POLT_LOOKUP_SINGLE) return HandOverDisc(waveformDisc_.Get());
        if (waveformList) return HandOverFromWaveformList(w, Has(TEXT_HINT_MULTI_EXACT | TEXT_HINT_MULTI_FUZZY));
        *matchCode_ = 1;
        return textHr;
    }
    *matchCode_ = 1;
    return E_FAIL;
}

}  // namespace

HRESULT RunLookupFile(CPOLTFonolixManager* manager, IPoltFonolixFingerprint* fp, BSTR filename, IPoltTag* tag,
                      LONG lookupMode, LONG eventOnCompletion, LONG* matchCode) {
    if (!matchCode) return E_POINTER;
    *matchCode = 0;
    LookupFileJob job(manager, fp, filename, tag, lookupMode, eventOnCompletion, matchCode);
    return job.Execute();
}
