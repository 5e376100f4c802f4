// The list orders: track number, match type, folder, metadata and match quality.
#include "results/comparators.h"

#include "idl/polt_control.h"
#include "matching/string_helpers.h"
#include "results/com_util.h"
#include "results/fileinfo.h"

namespace {

// IDispatch derives from IUnknown and both pointers share the VARIANT's union, so `punkVal` is
// valid for either type.
bool HasObject(const VARIANT& v) { return (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal; }

CPoltFileInfo* RecordOf(const VARIANT& v) { return HasObject(v) ? AsOwnFileInfo(v.punkVal) : nullptr; }

LONG MatchTypeOf(CPoltFileInfo* r) {
    FonolixMatchType t = MATCH_TYPE_NONE;
    if (!r || FAILED(r->get_MatchType(&t))) return MATCH_TYPE_NONE;
    return t;
}

// An unreadable track number counts as 0 and so sorts ahead of tracks 1 and up.
LONG TrackNumOf(CPoltFileInfo* r) {
    LONG n = 0;
    if (!r || FAILED(r->get_TrackNum(&n))) return 0;
    return n;
}

// Decimal conversion as the runtime does it: leading blanks, a sign, digits up to the first other character.
LONG ParseLeadingInt(const WCHAR* text) {
    if (!text) return 0;
    const WCHAR* p = text;
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
    bool negative = false;
    // Either sign is consumed, but only a minus sets the flag.
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    int64_t value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + (*p++ - u'0');
        // Capping at 2147483648 on each digit keeps the 64-bit value from overflowing however long
        // the text is. The cap lies one above INT32_MAX so that "-2147483648" still yields
        // INT32_MIN, while "99999999999" becomes 2147483647.
        if (value > INT32_MAX) value = INT64_C(1) + INT32_MAX;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<LONG>(value);
}

// What the match-quality order reads of one record, gathered on demand.
struct Quality {
    CPoltFileInfo* r;
    LONG type;
    LONG score = 0;
    bool high = false;
    bool compilation = false;

    // `record` must not be null, as it is dereferenced here; CompareByMatchQuality returns earlier
    // for such records. A value that cannot be read keeps its default, 0 or false.
    explicit Quality(CPoltFileInfo* record) : r(record), type(MatchTypeOf(record)) {
        LONG s = 0;
        if (SUCCEEDED(r->GetScore(&s))) score = s;
        bool h = false;
        if (SUCCEEDED(r->IsHighConfidence(&h))) high = h;
        compilation = IsVariousArtistsOf(r);
    }
    bool Waveform() const { return IsWaveformType(type); }
    bool Identifier() const { return type == MATCH_TYPE_TAGID || type == MATCH_TYPE_ITUNESID; }
};

LONG CertifiedLevel(IPoltDisc* disc) {
    platform::BStr value;
    platform::BStr name(u"certified_level");
    if (FAILED(disc->GetNamedValue(0, name.Get(), value.Out()))) value.Out();
    return value.Empty() ? 0 : ParseLeadingInt(value.Get());
}

// 0 stands for no rank, both when the text is empty and when it does not start with a number. "12
// of 50" gives 12.
LONG RankNumber(IPoltDisc* disc) {
    platform::BStr value;
    if (FAILED(disc->get_RankText(value.Out()))) value.Out();
    return value.Empty() ? 0 : ParseLeadingInt(value.Get());
}

// 0: no element; 1: element with value 0; 2: element with a non-zero value.
int DataListRank(CPoltFileInfo* r) {
    platform::ComPtr<IPoltDataListElement> element;
    if (FAILED(r->GetDataListElement(1, 0, &element)) || !element) return 0;
    LONG value = 0;
    if (FAILED(element->get_Value(&value))) value = 0;
    return value != 0 ? 2 : 1;
}

// The three score gates share one shape: a record passing the test before one that does not; two passing ones by score.
int ByGate(bool pa, bool pb, LONG sa, LONG sb) {
    // A positive result puts the first record ahead, a negative one the second, and 0 leaves the
    // choice to the next rule. Two records that both miss the test give 0 even if their scores
    // differ.
    if (pa && !pb) return 1;
    if (pb && !pa) return -1;
    if (pa && pb && sa != sb) return sa > sb ? 1 : -1;
    return 0;
}

}  // namespace

// Elements without an object go last, and two of them compare as equal. Equal elements must give
// false both ways, as a sort needs a strict order; the other comparators keep the same rule.
bool CompareByTrackNum(const VARIANT& a, const VARIANT& b) {
    if (!HasObject(a)) return false;
    if (!HasObject(b)) return true;
    return TrackNumOf(RecordOf(a)) < TrackNumOf(RecordOf(b));
}

bool CompareByMatchType(const VARIANT& a, const VARIANT& b) {
    if (!HasObject(a)) return false;
    if (!HasObject(b)) return true;
    return MatchTypeOf(RecordOf(a)) < MatchTypeOf(RecordOf(b));
}

bool CompareByFolder(const VARIANT& a, const VARIANT& b) {
    if (!HasObject(a)) return false;
    if (!HasObject(b)) return true;
    // The zeroed buffers make an object that is not the project's own record compare as an empty
    // folder.
    WCHAR fa[kKeyFolder] = {};
    WCHAR fb[kKeyFolder] = {};
    if (CPoltFileInfo* r = RecordOf(a)) r->get_SortFolder(fa, kKeyFolder);
    if (CPoltFileInfo* r = RecordOf(b)) r->get_SortFolder(fb, kKeyFolder);
    return CompareStringsNoCase(fa, fb) < 0;
}

bool CompareByMetadata(const VARIANT& a, const VARIANT& b) {
    if (!HasObject(a)) return false;
    if (!HasObject(b)) return true;
    CPoltFileInfo* ra = RecordOf(a);
    CPoltFileInfo* rb = RecordOf(b);
    WCHAR albumA[kKeyText] = {}, albumB[kKeyText] = {}, artistA[kKeyText] = {}, artistB[kKeyText] = {};
    WCHAR nameA[kKeyNamePrefix] = {}, nameB[kKeyNamePrefix] = {};
    if (ra) {
        ra->get_SortAlbum(albumA, kKeyText);
        ra->get_SortArtist(artistA, kKeyText);
        ra->get_SortFilename(nameA, kKeyNamePrefix);
    }
    if (rb) {
        rb->get_SortAlbum(albumB, kKeyText);
        rb->get_SortArtist(artistB, kKeyText);
        rb->get_SortFilename(nameB, kKeyNamePrefix);
    }
    // Album decides first, then artist, then file name; a later key counts only when the earlier
    // ones are equal.
    int r = CompareStringsEmptyLast(albumA, albumB);
    if (r == 0) r = CompareStringsEmptyLast(artistA, artistB);
    if (r == 0) r = CompareStringsEmptyLast(nameA, nameB);
    return r < 0;
}

// A ladder of rules in which the first that tells the records apart decides; true means `a` comes
// first. Moving a rule changes the order, since the later ones rely on what the earlier ones have
// settled.
bool CompareByMatchQuality(const VARIANT& a, const VARIANT& b) {
    if (!HasObject(a)) return false;
    if (!HasObject(b)) return true;
    CPoltFileInfo* ra = RecordOf(a);
    CPoltFileInfo* rb = RecordOf(b);
    if (!ra) return false;
    if (!rb) return true;
    Quality qa(ra);
    Quality qb(rb);

    // Two identifier matches tie whatever their scores, and one alone beats every other type.
    if (qa.Identifier() && qb.Identifier()) return false;
    if (qa.Identifier()) return true;
    if (qb.Identifier()) return false;

    if (qa.type == MATCH_TYPE_NONE) return false;
    if (qb.type == MATCH_TYPE_NONE) return true;

    bool albumA = qa.type == MATCH_TYPE_TXT_ALBUM_LEVEL;
    bool albumB = qb.type == MATCH_TYPE_TXT_ALBUM_LEVEL;
    if (albumA && !albumB) return false;
    if (albumB && !albumA) return true;

    if (qa.Waveform() && !qb.Waveform()) return true;
    if (qb.Waveform() && !qa.Waveform()) return false;

    if (int r = ByGate(qa.high, qb.high, qa.score, qb.score)) return r > 0;
    // A score of 60 on a non-compilation beats 70 on a compilation here, provided the
    // high-confidence gate above did not decide.
    if (int r = ByGate(!qa.compilation && qa.score >= 60, !qb.compilation && qb.score >= 60, qa.score, qb.score))
        return r > 0;
    // Past this gate the two scores are either equal or both below 55, so the disc's properties
    // weigh more than the score from here on.
    if (int r = ByGate(qa.score >= 55, qb.score >= 55, qa.score, qb.score)) return r > 0;

    platform::ComPtr<IPoltDisc> discA, discB;
    if (FAILED(ra->get_Disc(&discA))) discA.Reset();
    if (FAILED(rb->get_Disc(&discB))) discB.Reset();
    if (discA && !discB) return true;
    // Two records without a disc tie. The rules below can therefore use both discs without a null
    // check.
    if (!discA) return false;

    if (!qa.compilation && qb.compilation) return true;
    if (qa.compilation && !qb.compilation) return false;

    LONG la = CertifiedLevel(discA.Get());
    LONG lb = CertifiedLevel(discB.Get());
    if (la != lb) return la > lb;

    LONG na = RankNumber(discA.Get());
    LONG nb = RankNumber(discB.Get());
    // The lower rank number wins, and 0 comes after any ranked disc: rank 3 beats rank 10, while 0
    // against 10 passes the first two tests and loses at the last.
    if (na < nb && na != 0) return true;
    if (na > nb && nb != 0) return false;
    if (na != 0 && nb == 0) return true;
    if (na == 0 && nb != 0) return false;

    int ea = DataListRank(ra);
    int eb = DataListRank(rb);
    // Having a data list element comes first; only when both records have one does a non-zero
    // value beat a zero.
    if ((ea > 0) != (eb > 0)) return ea > 0;
    if (ea > 0 && eb > 0 && (ea == 2) != (eb == 2)) return ea == 2;

    // Last resort, with a strict comparison so that equal scores count as a tie.
    return qa.score > qb.score;
}
