// Scores one file (tag, file name, folders) against one track of a disc from the music-data service.
#pragma once

#include "platform/types.h"

struct IPoltDisc;
struct IPoltTag;

class CTrackMatcher {
public:
    CTrackMatcher();
    ~CTrackMatcher();
    CTrackMatcher(const CTrackMatcher&) = delete;
    CTrackMatcher& operator=(const CTrackMatcher&) = delete;

    // Clones the disc, reads the tag, disc and current-track texts and takes the file name apart.
    // `fileName` is owned and freed before returning. The file's own side (folders, base name, track
    // number) is loaded whatever the disc gives; a failure (no disc, failing clone or disc read) is
    // returned, and then GetScore fails until a successful Init. A disc without a current track is no
    // failure: SelectTrack loads a track later.
    HRESULT Init(IPoltDisc* disc, BSTR fileName, IPoltTag* tag);
    // 0..100 for the disc's current track. E_POINTER for a null out pointer or a matcher without a disc,
    // the Init failure when Init failed; the out value is written only on success.
    HRESULT GetScore(LONG* score);
    // Makes track n (1..track count) current on the matcher's own disc copy.
    HRESULT SelectTrack(LONG n);
    // Reloads the current track's artist and title and drops the track-dependent similarities.
    HRESULT LoadTrack();

    // 0..100: edit-distance and common-substring likeness of the raw and the normalised texts.
    static LONG FieldSimilarity(const OLECHAR* a, const OLECHAR* aNorm, const OLECHAR* b, const OLECHAR* bNorm);
    // *out becomes a fresh text buffer holding `text` with `strip` removed.
    static HRESULT CopyAndStrip(const OLECHAR* text, const OLECHAR* strip, OLECHAR** out);
    // Cuts the first occurrence of `sub` out of `buffer`; empties it when `sub` contains the whole buffer.
    static HRESULT RemoveSubstring(OLECHAR* buffer, const OLECHAR* sub);

private:
    enum { kSimilarities = 14, kWorkTexts = 14 };
    HRESULT ComputeScore();
    void ComputeSimilarities();
    void FreeTrackTexts();
    void FreeAll();

    IPoltDisc* disc_ = nullptr;
    OLECHAR* baseName_ = nullptr;
    OLECHAR* fileName_ = nullptr;
    IPoltTag* tag_ = nullptr;
    LONG score_ = -1;
    LONG fileTrackNumber_ = 0;
    OLECHAR* outerFolder_ = nullptr;
    OLECHAR* innerFolder_ = nullptr;
    OLECHAR* pathText_ = nullptr;
    OLECHAR* outerFolderNorm_ = nullptr;
    OLECHAR* innerFolderNorm_ = nullptr;
    OLECHAR* pathTextNorm_ = nullptr;
    OLECHAR* tagArtist_ = nullptr;
    OLECHAR* tagAlbum_ = nullptr;
    OLECHAR* tagTitle_ = nullptr;
    OLECHAR* discArtist_ = nullptr;
    OLECHAR* discTitle_ = nullptr;
    OLECHAR* tagArtistNorm_ = nullptr;
    OLECHAR* tagAlbumNorm_ = nullptr;
    OLECHAR* tagTitleNorm_ = nullptr;
    OLECHAR* discArtistNorm_ = nullptr;
    OLECHAR* discTitleNorm_ = nullptr;
    OLECHAR* trackArtist_ = nullptr;
    OLECHAR* trackTitle_ = nullptr;
    OLECHAR* trackArtistNorm_ = nullptr;
    OLECHAR* trackTitleNorm_ = nullptr;
    LONG similarity_[kSimilarities];
    OLECHAR* work_[kWorkTexts] = {};
    HRESULT initResult_ = E_POINTER;
};
