// Vtable slots of the music-data component's interfaces: the module reaches the component only
// through these positions, so every named method must sit exactly where the callers expect it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "tests/support/slot.h"

namespace {

struct SlotCase {
    const char* name;
    long expected;
    long actual;
};

#define SLOT(iface, method, n) SlotCase{#iface "::" #method, n, SlotOf(&iface::method)}

const SlotCase kCases[] = {
    SLOT(IPoltControl, get_Version, 7),
    SLOT(IPoltControl, GetLastResultDisc, 17),
    SLOT(IPoltControl, GetLastResultDiscs, 18),
    SLOT(IPoltControl, CreateObject, 65),
    SLOT(IPoltDiscMatcher, LookupWaveform, 7),
    SLOT(IPoltDiscMatcher, LookupText, 8),
    SLOT(IPoltDiscMatcher, LookupByTagId, 9),
    SLOT(IPoltDiscMatcher, GetFullDisc, 10),
    SLOT(IPoltDiscMatcher, TakeResultDisc, 11),
    SLOT(IPoltDiscMatcher, TakeResultDiscs, 12),
    SLOT(IPoltDiscMatcher, CompareDiscs, 15),
    SLOT(IPoltDiscMatcher, LookupByIds, 16),
    SLOT(IPoltQueryFactory, GetLastResultDisc, 17),
    SLOT(IPoltQueryFactory, GetLastResultDiscs, 18),
    SLOT(IPoltLookupLock, Lock, 7),
    SLOT(IPoltLookupLock, Unlock, 8),
    SLOT(IPoltDataLists, GetDataListElement, 12),
    SLOT(IPoltDataListElement, get_Value, 7),
    SLOT(IPoltTag, get_Album, 7),
    SLOT(IPoltTag, put_Album, 8),
    SLOT(IPoltTag, get_Title, 11),
    SLOT(IPoltTag, put_Title, 12),
    SLOT(IPoltTag, get_Artist, 23),
    SLOT(IPoltTag, put_Artist, 24),
    SLOT(IPoltTag, get_TrackNumberText, 27),
    SLOT(IPoltTag, put_TrackNumberText, 28),
    SLOT(IPoltTag, get_HintText, 31),
    SLOT(IPoltTag, put_HintText, 32),
    SLOT(IPoltTag, get_IdText, 33),
    SLOT(IPoltTag, put_IdText, 34),
    SLOT(IPoltTag, get_Copyright, 35),
    SLOT(IPoltTag, put_Copyright, 36),
    SLOT(IPoltTag, ReadFromFile, 37),
    SLOT(IPoltTag, BindToFile, 38),
    SLOT(IPoltTag, GetNamedField, 45),
    SLOT(IPoltTag, SetNamedField, 46),
    SLOT(IPoltMediaTag, BindToFile, 38),
    SLOT(IPoltTag2, GetNamedField, 47),
    SLOT(IPoltTagFields2, get_TitleSort, 7),
    SLOT(IPoltTagFields2, put_Bpm, 22),
    SLOT(IPoltTagFields2, get_Lyricist, 25),
    SLOT(IPoltTagFields2, put_Lyricist, 26),
    SLOT(IPoltTagBuilder, BuildTag, 7),
    SLOT(IPoltDisc, get_Title, 9),
    SLOT(IPoltDisc, get_Artist, 11),
    SLOT(IPoltDisc, get_RankText, 15),
    SLOT(IPoltDisc, get_TrackCount, 17),
    SLOT(IPoltDisc, GetTrackTitle, 18),
    SLOT(IPoltDisc, get_IdText, 21),
    SLOT(IPoltDisc, get_Compilation, 56),
    SLOT(IPoltDisc, GetTrack, 59),
    SLOT(IPoltDisc, get_MatchedTrack, 75),
    SLOT(IPoltDisc, put_MatchedTrack, 76),
    SLOT(IPoltDisc, GetNamedValue, 77),
    SLOT(IPoltDisc, Clone, 79),
    SLOT(IPoltDiscLegacy, Clone, 79),
    SLOT(IPoltDiscRetrieve, RetrieveFullData, 98),
    SLOT(IPoltDiscs, get_Count, 7),
    SLOT(IPoltDiscs, GetDisc, 8),
    SLOT(IPoltTrack, get_Title, 7),
    SLOT(IPoltTrack, get_Artist, 9),
    SLOT(IPoltExtData, FillFromDisc, 7),
    SLOT(IPoltExtData, Serialize, 12),
    SLOT(IPoltExtData, Deserialize, 13),
    SLOT(IPoltControlStandInTest, Reset, 3),
    SLOT(IPoltControlStandInTest, MakeDiscs, 27),
};

TEST(ControlSlots, EveryNamedMethodSitsOnItsSlot) {
    for (const SlotCase& c : kCases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

// Tag texts are copied pair by pair by slot number: getter on the odd slot, setter right after it.
struct PairCase {
    const char* name;
    long getter;
    long setter;
};

#define PAIR(iface, name) PairCase{#iface "::" #name, SlotOf(&iface::get_##name), SlotOf(&iface::put_##name)}

void ExpectPairsFrom(long first, std::initializer_list<PairCase> pairs) {
    long expected = first;
    for (const PairCase& p : pairs) {
        EXPECT_EQ(p.getter, expected) << p.name;
        EXPECT_EQ(p.setter, expected + 1) << p.name;
        expected += 2;
    }
}

TEST(ControlSlots, TagTextPairsRunFromSevenInGetterSetterOrder) {
    ExpectPairsFrom(7, {PAIR(IPoltTag, Album), PAIR(IPoltTag, AlbumArtist), PAIR(IPoltTag, Title),
                        PAIR(IPoltTag, Composer), PAIR(IPoltTag, Genre), PAIR(IPoltTag, Year), PAIR(IPoltTag, Comment),
                        PAIR(IPoltTag, DiscNumberText), PAIR(IPoltTag, Artist), PAIR(IPoltTag, Conductor),
                        PAIR(IPoltTag, TrackNumberText), PAIR(IPoltTag, TrackCountText), PAIR(IPoltTag, HintText),
                        PAIR(IPoltTag, IdText), PAIR(IPoltTag, Copyright)});
    ExpectPairsFrom(7, {PAIR(IPoltTagFields2, TitleSort), PAIR(IPoltTagFields2, ArtistSort),
                        PAIR(IPoltTagFields2, AlbumSort), PAIR(IPoltTagFields2, AlbumArtistSort),
                        PAIR(IPoltTagFields2, ComposerSort), PAIR(IPoltTagFields2, Isrc),
                        PAIR(IPoltTagFields2, EncodedBy), PAIR(IPoltTagFields2, Bpm), PAIR(IPoltTagFields2, Mood),
                        PAIR(IPoltTagFields2, Lyricist)});
}

// Callers hand an older or retrieving disc on as a plain disc and a media tag as a tag.
static_assert(std::is_base_of_v<IPoltDisc, IPoltDiscLegacy>);
static_assert(std::is_base_of_v<IPoltDisc, IPoltDiscRetrieve>);
static_assert(std::is_base_of_v<IPoltTag, IPoltMediaTag>);
static_assert(std::is_base_of_v<IPoltDiscMatcher, IPoltQueryFactory>);

}  // namespace
