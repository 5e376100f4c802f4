// What a host binds to without our headers: class and interface identifiers, the derivation and
// argument types of every interface, the values of the type library's enumerations and result codes,
// and the event dispids. Written out here a second time, from the identifiers' registry text form and
// the type library's value tables, because every other test compiles against the same declarations
// and would not see a wrong byte, value or argument type in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "idl/fileinfolists.h"
#include "idl/manager.h"
#include "idl/module_ids.h"
#include "idl/polt_control.h"

namespace {

// ---- Derivation and argument types ----------------------------------------------------------------

#define DERIVES(I, Base) static_assert(std::is_base_of_v<Base, I>, #I " derives from " #Base)
// decltype(&I::M) names the class that declares M, not one that merely inherits it, so each method
// has to be listed under its declaring interface. For a Shutdown that IPOLTFonolixManager3 only
// inherits, the type would be HRESULT (IPOLTFonolixManager::*)(), and the assertion would fail. An
// overloaded M does not compile here, because its address is ambiguous. Without argument types,
// __VA_ARGS__ is empty and the expected list is (). The return type is part of the comparison too
// and has to be HRESULT.
#define SIGNATURE(I, M, ...) \
    static_assert(std::is_same_v<decltype(&I::M), HRESULT (I::*)(__VA_ARGS__)>, #I "::" #M " argument types")

// These are settled at compile time, so a broken derivation stops the build before any test runs.
// is_base_of also accepts indirect bases, so each version names the one just before it: checking
// IPOLTFonolixManager3 against IDispatch alone would still pass if IPOLTFonolixManager2 dropped
// out of the chain.
DERIVES(IPOLTFonolixManager, IDispatch);
DERIVES(IPOLTFonolixManager2, IPOLTFonolixManager);
DERIVES(IPOLTFonolixManager3, IPOLTFonolixManager2);
// The event interface has no SIGNATURE lines. Its events reach a sink through IDispatch::Invoke
// and are told apart by dispid, so the numbers in kValues are what a sink depends on.
DERIVES(_IPOLTFonolixManagerEvents, IDispatch);
DERIVES(IPoltFonolixSettings, IDispatch);
DERIVES(IPoltFileInfo, IDispatch);
DERIVES(IPoltFileInfo2, IPoltFileInfo);
DERIVES(IPoltFileInfo2_6, IPoltFileInfo2);
DERIVES(IPoltFileInfoList, IDispatch);
DERIVES(IPoltFileInfoList2_6, IPoltFileInfoList);
DERIVES(IPoltFileInfoLists, IDispatch);
DERIVES(IFingerprintImpl, IDispatch);
// IPoltFonolixFingerprint gets its property getters from IFingerprintImpl, which is why the
// SIGNATURE lines for them name the base.
DERIVES(IPoltFonolixFingerprint, IFingerprintImpl);
DERIVES(IPoltFonolixFingerprinter, IDispatch);
DERIVES(IPoltFonolixFingerprinter2, IPoltFonolixFingerprinter);
DERIVES(IPoltQueryFactory, IPoltDiscMatcher);

SIGNATURE(IPOLTFonolixManager, get_Version, BSTR*);
SIGNATURE(IPOLTFonolixManager, Initialize, IPoltControl*);
SIGNATURE(IPOLTFonolixManager, Shutdown);
SIGNATURE(IPOLTFonolixManager, CreateFingerprinter, BSTR, IPoltFonolixFingerprinter**);
SIGNATURE(IPOLTFonolixManager, LookupFile, IPoltFonolixFingerprint*, BSTR, IPoltTag*, LONG, LONG, LONG*);
// The disc comes back as IPoltDiscLegacy**, the type CompareTrackToFile takes, while GetFullDisc
// works with IPoltDisc. std::is_same allows no conversion, so even a change to a related interface
// pointer is reported.
SIGNATURE(IPOLTFonolixManager, ResolveLookup, IPoltDiscs*, LONG, LONG, LONG, LONG, BSTR, IPoltTag*, LONG,
          IPoltDiscLegacy**);
SIGNATURE(IPOLTFonolixManager, CompareTrackToFile, BSTR, IPoltTag*, IPoltDiscLegacy*, LONG, LONG*);
SIGNATURE(IPOLTFonolixManager2, TrackID, IPoltFileInfo*, LONG, LONG*, IPoltFileInfoList**);
SIGNATURE(IPOLTFonolixManager2, AlbumID, IPoltFileInfoList*, LONG, LONG*, IPoltFileInfoLists**);
SIGNATURE(IPOLTFonolixManager2, GetTagInternal, BSTR, IPoltTag**);
SIGNATURE(IPOLTFonolixManager2, GetFingerprintInternal, BSTR, IPoltFonolixFingerprint**);
SIGNATURE(IPOLTFonolixManager3, LibraryID, IPoltFileInfoList*, LONG);
SIGNATURE(IPOLTFonolixManager3, LibraryIDAdd, BSTR);
SIGNATURE(IPOLTFonolixManager3, LibraryIDAddFileInfo, IPoltFileInfo*);
SIGNATURE(IPOLTFonolixManager3, LibraryIDRemove, BSTR);
SIGNATURE(IPOLTFonolixManager3, LibraryIDStart, LONG);
SIGNATURE(IPOLTFonolixManager3, LibraryIDStop, LONG);
SIGNATURE(IPOLTFonolixManager3, LibraryIDClear);
SIGNATURE(IPOLTFonolixManager3, LibraryIDStatus, LONG*, LONG*);
SIGNATURE(IPOLTFonolixManager3, GetFullDisc, IPoltDisc*, IPoltDisc**);
SIGNATURE(IPOLTFonolixManager3, GetSettings, IPoltFonolixSettings**);
SIGNATURE(IPOLTFonolixManager3, PutSettings, IPoltFonolixSettings*);

SIGNATURE(IPoltFonolixSettings, get_ThreadPriority, LONG*);
SIGNATURE(IPoltFonolixSettings, put_ThreadPriority, LONG);
SIGNATURE(IPoltFonolixSettings, get_LibraryIDBatchSize, LONG*);
SIGNATURE(IPoltFonolixSettings, put_LibraryIDBatchSize, LONG);

SIGNATURE(IPoltFileInfo, get_Filename, BSTR*);
SIGNATURE(IPoltFileInfo, put_Filename, BSTR);
SIGNATURE(IPoltFileInfo, get_Fingerprint, IPoltFonolixFingerprint**);
SIGNATURE(IPoltFileInfo, put_Fingerprint, IPoltFonolixFingerprint*);
SIGNATURE(IPoltFileInfo, get_TrackNum, LONG*);
SIGNATURE(IPoltFileInfo, put_TrackNum, LONG);
SIGNATURE(IPoltFileInfo, get_TrackCount, LONG*);
SIGNATURE(IPoltFileInfo, put_TrackCount, LONG);
SIGNATURE(IPoltFileInfo, get_Tag, IPoltTag**);
SIGNATURE(IPoltFileInfo, put_Tag, IPoltTag*);
SIGNATURE(IPoltFileInfo, get_Disc, IPoltDisc**);
SIGNATURE(IPoltFileInfo, put_Disc, IPoltDisc*);
SIGNATURE(IPoltFileInfo, get_FonolixMatchCode, PoltFonolixMatchCode*);
SIGNATURE(IPoltFileInfo, put_FonolixMatchCode, PoltFonolixMatchCode);
SIGNATURE(IPoltFileInfo2, GetExtData, IPoltExtData**);
SIGNATURE(IPoltFileInfo2, PutExtData, IPoltExtData*);
SIGNATURE(IPoltFileInfo2, GetDataListElement, LONG, LONG, IPoltDataListElement**);
SIGNATURE(IPoltFileInfo2, GetExtDataSerialized, BSTR*);
SIGNATURE(IPoltFileInfo2, PutExtDataSerialized, BSTR);
SIGNATURE(IPoltFileInfo2_6, get_MatchType, FonolixMatchType*);
SIGNATURE(IPoltFileInfo2_6, RetrieveData, LONG);

SIGNATURE(IPoltFileInfoList, GetFileInfo, LONG, IPoltFileInfo**);
SIGNATURE(IPoltFileInfoList, AddFileInfo, IPoltFileInfo*);
SIGNATURE(IPoltFileInfoList, get_Count, LONG*);
// By type, the arguments follow the properties of IPoltFileInfo: name, fingerprint, two numbers,
// tag, disc and a last value. That last one is a LONG here, not the PoltFonolixMatchCode of
// put_FonolixMatchCode. GetFileInfoFields repeats the list after its index, with one more pointer
// level on each entry.
SIGNATURE(IPoltFileInfoList, AddFileInfoFields, BSTR, IPoltFonolixFingerprint*, LONG, LONG, IPoltTag*, IPoltDisc*,
          LONG);
SIGNATURE(IPoltFileInfoList, GetFileInfoFields, LONG, BSTR*, IPoltFonolixFingerprint**, LONG*, LONG*, IPoltTag**,
          IPoltDisc**, LONG*);
SIGNATURE(IPoltFileInfoList, GetListMatchCode, LONG*);
SIGNATURE(IPoltFileInfoList, SetListMatchCode, LONG);
SIGNATURE(IPoltFileInfoList, RemoveFileInfo, IPoltFileInfo*);
SIGNATURE(IPoltFileInfoList, RemoveFile, BSTR);
// Separate from the RetrieveData of IPoltFileInfo2_6: the two interfaces have only IDispatch in
// common among the bases checked above, so each needs its own line.
SIGNATURE(IPoltFileInfoList2_6, RetrieveData, LONG);

SIGNATURE(IPoltFileInfoLists, GetFileInfoList, LONG, IPoltFileInfoList**);
SIGNATURE(IPoltFileInfoLists, get_Count, LONG*);
SIGNATURE(IPoltFileInfoLists, RemoveMatchAndFiles, LONG);
SIGNATURE(IPoltFileInfoLists, RemoveFileInfoList, IPoltFileInfoList*);
SIGNATURE(IPoltFileInfoLists, AddFileInfoList, IPoltFileInfoList*);

SIGNATURE(IFingerprintImpl, SetFPData, char*, LONG);
SIGNATURE(IFingerprintImpl, get_Type, BSTR*);
SIGNATURE(IFingerprintImpl, get_Version, BSTR*);
SIGNATURE(IFingerprintImpl, get_Signature, BSTR*);
// The getters from here to get_Units return text as well, even where the name suggests a number. A
// host reads a BSTR from each, so changing one to LONG* would break it.
SIGNATURE(IFingerprintImpl, get_Channels, BSTR*);
SIGNATURE(IFingerprintImpl, get_SampleRate, BSTR*);
SIGNATURE(IFingerprintImpl, get_SampleSize, BSTR*);
SIGNATURE(IFingerprintImpl, get_Offset, BSTR*);
SIGNATURE(IFingerprintImpl, get_Duration, BSTR*);
SIGNATURE(IFingerprintImpl, get_Units, BSTR*);
SIGNATURE(IPoltFonolixFingerprinter, GetSetting, BSTR, BSTR*);
SIGNATURE(IPoltFonolixFingerprinter, SetSetting, BSTR, BSTR);
SIGNATURE(IPoltFonolixFingerprinter, GetFileFingerprint, BSTR, IPoltFonolixFingerprint**);
// The check sees three LONGs and nothing of their meaning. Exchanging two of them in the
// declaration would still compile, so their order has to be kept by hand; the same goes for any
// neighbouring arguments of one type.
SIGNATURE(IPoltFonolixFingerprinter, BeginAudioStream, LONG, LONG, LONG);
SIGNATURE(IPoltFonolixFingerprinter, WriteAudioData, void*, LONG);
SIGNATURE(IPoltFonolixFingerprinter, EndAudioStream, IPoltFonolixFingerprint**);
// The extra LONG* comes with a new method on the derived interface, so WriteAudioData keeps the
// arguments that hosts of the first interface were built with.
SIGNATURE(IPoltFonolixFingerprinter2, WriteAudioData2, void*, LONG, LONG*);
SIGNATURE(IPoltFonolixFingerprinter2, FingerprintSerialize, IPoltFonolixFingerprint*, BSTR*);
SIGNATURE(IPoltFonolixFingerprinter2, FingerprintDeserialize, BSTR, IPoltFonolixFingerprint**);

// The music-data component's methods as the module calls them.
SIGNATURE(IPoltControl, get_Version, BSTR*);
SIGNATURE(IPoltDiscMatcher, LookupWaveform, BSTR, BSTR, BSTR, LONG, LONG*);
SIGNATURE(IPoltDiscMatcher, LookupText, BSTR, IPoltTag*, LONG, LONG*);
SIGNATURE(IPoltDiscMatcher, LookupByTagId, BSTR, LONG, LONG*, IPoltDisc**);
SIGNATURE(IPoltDiscMatcher, GetFullDisc, IPoltDisc*, LONG, LONG, IPoltDisc**);
SIGNATURE(IPoltDiscMatcher, TakeResultDisc, IPoltDiscLegacy*);
SIGNATURE(IPoltDiscMatcher, TakeResultDiscs, IPoltDiscs*);
SIGNATURE(IPoltDiscMatcher, CompareDiscs, IPoltDisc*, IPoltDisc*, LONG, LONG*);
SIGNATURE(IPoltDiscMatcher, LookupByIds, BSTR, BSTR, LONG, LONG, LONG, IPoltDisc**);
SIGNATURE(IPoltQueryFactory, GetLastResultDisc, IPoltDisc**);
SIGNATURE(IPoltQueryFactory, GetLastResultDiscs, IPoltDiscs**);
SIGNATURE(IPoltDataLists, GetDataListElement, LONG, LONG, IPoltExtData*, IPoltDataListElement**);
SIGNATURE(IPoltDataListElement, get_Value, LONG*);
SIGNATURE(IPoltTag, get_Album, BSTR*);
SIGNATURE(IPoltTag, put_Artist, BSTR);
SIGNATURE(IPoltTag, ReadFromFile, BSTR, LONG);
SIGNATURE(IPoltTag, BindToFile, BSTR, LONG);
SIGNATURE(IPoltTag, GetNamedField, BSTR, BSTR*);
SIGNATURE(IPoltTag, SetNamedField, BSTR, BSTR);
// IPoltTag has a GetNamedField with the same arguments, yet this line is no repetition. It passes
// only if IPoltTag2 declares the method itself; an inherited one would have a pointer type that
// names IPoltTag.
SIGNATURE(IPoltTag2, GetNamedField, BSTR, BSTR*);
SIGNATURE(IPoltTagBuilder, BuildTag, IPoltDisc*, LONG, IPoltTag**);
SIGNATURE(IPoltExtData, FillFromDisc, IPoltDisc*, LONG, LONG);
SIGNATURE(IPoltExtData, Serialize, BSTR*);
SIGNATURE(IPoltExtData, Deserialize, BSTR);
SIGNATURE(IPoltDisc, get_Title, BSTR*);
SIGNATURE(IPoltDisc, get_Artist, BSTR*);
SIGNATURE(IPoltDisc, get_RankText, BSTR*);
SIGNATURE(IPoltDisc, get_TrackCount, LONG*);
SIGNATURE(IPoltDisc, GetTrackTitle, LONG, BSTR*);
SIGNATURE(IPoltDisc, get_IdText, BSTR*);
SIGNATURE(IPoltDisc, get_Compilation, LONG*);
SIGNATURE(IPoltDisc, GetTrack, LONG, IPoltTrack**);
SIGNATURE(IPoltDisc, get_MatchedTrack, LONG*);
SIGNATURE(IPoltDisc, put_MatchedTrack, LONG);
// Unlike GetNamedField on the tags, this takes a LONG ahead of the name.
SIGNATURE(IPoltDisc, GetNamedValue, LONG, BSTR, BSTR*);
SIGNATURE(IPoltDisc, Clone, IPoltDisc**);
SIGNATURE(IPoltDiscRetrieve, RetrieveFullData, LONG);
SIGNATURE(IPoltDiscs, get_Count, LONG*);
SIGNATURE(IPoltDiscs, GetDisc, LONG, IPoltDisc**);
SIGNATURE(IPoltTrack, get_Title, BSTR*);
SIGNATURE(IPoltTrack, get_Artist, BSTR*);

// ---- Identifiers ----------------------------------------------------------------------------------

struct IdCase {
    // Printed on failure, since all rows run inside one test and the name is what tells them
    // apart.
    const char* name;
    // Bound to the declared constant itself, so the test compares the object that other code uses
    // and not a copy made for the table.
    const GUID& declared;
    // The expected value, with the braces that IIDFromString requires.
    const char16_t* text;
};

// A GUID's text form writes its first three groups as numbers and the rest as single bytes, while
// a declaration spells out the struct fields. Typing the text independently is what exposes a
// swapped byte or group, so a new row should take its text from the registry form and not be
// derived from the declaration. An identifier is covered only once it has a row here.
const IdCase kIdentifiers[] = {
    {"CLSID_POLTFonolixManager", CLSID_POLTFonolixManager, u"{22C86DDD-3456-48F9-B1B0-E14B797FCCA0}"},
    {"CLSID_PoltFonolixFingerprinter", CLSID_PoltFonolixFingerprinter, u"{544CC51F-6FB2-4256-B90E-F8A1F80B7ACD}"},
    {"CLSID_PoltFonolixFingerprint", CLSID_PoltFonolixFingerprint, u"{B8930A37-D553-4864-B4F7-2CB1416691C5}"},
    {"CLSID_PoltFileInfo", CLSID_PoltFileInfo, u"{CC7D7DC3-D3C6-4516-9C45-57E807799E6E}"},
    {"CLSID_PoltFileInfoList", CLSID_PoltFileInfoList, u"{51871F6A-E81B-464D-A71A-7B8584949529}"},
    {"CLSID_PoltFileInfoLists", CLSID_PoltFileInfoLists, u"{0502787D-049E-4634-B0CA-E16A6034006F}"},
    {"CLSID_PoltFonolixSettings", CLSID_PoltFonolixSettings, u"{204E5112-3D9B-4F9C-BCAF-A08D7F40682C}"},
    {"LIBID_POLTFONOLIXLib", LIBID_POLTFONOLIXLib, u"{1E2E2517-FF2C-4068-B692-3290DD9C9DEC}"},
    {"IPOLTFonolixManager", IPOLTFonolixManager::iid, u"{1BD381AC-58FA-4C6E-992F-08907851BA71}"},
    {"IPOLTFonolixManager2", IPOLTFonolixManager2::iid, u"{12986708-5D4C-4385-85D5-76F6D638E9DE}"},
    {"IPOLTFonolixManager3", IPOLTFonolixManager3::iid, u"{E8BD726B-7ED0-4781-95E8-FB419D6FC507}"},
    {"DIID__IPOLTFonolixManagerEvents", DIID__IPOLTFonolixManagerEvents, u"{37641C48-3EC4-448C-8003-E248C0477C75}"},
    {"IPoltFonolixSettings", IPoltFonolixSettings::iid, u"{1A4E9CEA-9334-4FA3-8BF4-B96018E3EAED}"},
    {"IPoltFileInfo", IID_IPoltFileInfo, u"{91B0DE75-1940-45BA-BE42-11C5D8E435DA}"},
    {"IPoltFileInfo2", IID_IPoltFileInfo2, u"{07E6C078-991D-4AAF-B3D2-831157C19A5A}"},
    {"IPoltFileInfo2_6", IID_IPoltFileInfo2_6, u"{5D35282A-431D-4002-AE76-41A29FE83BDD}"},
    {"IPoltFileInfoList", IID_IPoltFileInfoList, u"{21064B30-A229-4EC5-883F-23D519754531}"},
    {"IPoltFileInfoList2_6", IID_IPoltFileInfoList2_6, u"{6333E6EE-2F67-4DFE-87A2-5C3B1B570BE5}"},
    {"IPoltFileInfoLists", IID_IPoltFileInfoLists, u"{187C353B-E4CB-4489-AAFD-005306294ECE}"},
    {"IFingerprintImpl", IFingerprintImpl::iid, u"{8C6FA0D1-B611-453E-9227-3F11AFF47427}"},
    {"IPoltFonolixFingerprint", IPoltFonolixFingerprint::iid, u"{94A7AE92-DF77-4653-877C-A03C1D1D1C60}"},
    {"IPoltFonolixFingerprinter", IPoltFonolixFingerprinter::iid, u"{33795D4F-5F11-4D62-9AE9-0D1A58F69B45}"},
    {"IPoltFonolixFingerprinter2", IPoltFonolixFingerprinter2::iid, u"{26B263B3-57CD-42FD-AA48-E505B4780055}"},
    // The component's classes and interfaces the module names itself.
    {"CLSID_PoltTag", CLSID_PoltTag, u"{D734EAE8-0810-4513-99B6-DDAC4BC30E29}"},
    {"IPoltTag", IPoltTag::iid, u"{0306D2A8-B7E2-4EA2-ADC6-78F80D65B1E2}"},
    {"CLSID_PoltMediaTag", CLSID_PoltMediaTag, u"{8FCA01DA-D48C-4B1C-9DD3-6C01F9D3D4AF}"},
    {"IPoltMediaTag", IPoltMediaTag::iid, u"{6E0A000D-0847-4367-883F-8A08C8A2FE86}"},
    {"IPoltTagFields2", IPoltTagFields2::iid, u"{B4B4E52E-D5F1-47A4-84AE-4F01BF37E1D7}"},
    {"CLSID_PoltTagBuilder", CLSID_PoltTagBuilder, u"{DFEF3E96-F1D4-47CE-A429-2CC8C10DFDB6}"},
    {"IPoltTagBuilder", IPoltTagBuilder::iid, u"{B2C767ED-0E50-4A1D-AF6E-EAF1F16EB1C2}"},
    {"CLSID_PoltExtData", CLSID_PoltExtData, u"{F196D33B-FC9F-420B-8C9F-A7F51F8F69A7}"},
    {"IPoltExtData", IPoltExtData::iid, u"{3904A18E-9F03-430F-9D80-D8FD9267DDC0}"},
    {"IPoltDiscRetrieve", IPoltDiscRetrieve::iid, u"{E80C013A-6628-43A0-B9C4-9A6E58B8B155}"},
    {"IPoltDiscLegacy", IPoltDiscLegacy::iid, u"{B0528CE3-F67E-11D2-8F8E-00C04F4C3B9F}"},
    {"IPoltQueryFactory", IPoltQueryFactory::iid, u"{EB9DE217-76B1-41BA-9911-CBF758A84F34}"},
};

TEST(InterfaceContract, IdentifiersMatchTheirRegistryText) {
    for (const IdCase& c : kIdentifiers) {
        GUID expected{};
        // Fatal, because a text that does not parse leaves nothing meaningful to compare with. The
        // comparison after it is not fatal, so one run reports every identifier that differs.
        ASSERT_EQ(IIDFromString(c.text, &expected), S_OK) << c.name;
        EXPECT_TRUE(IsEqualIID(c.declared, expected)) << c.name;
    }
}

// ---- Enumeration values, result codes and event dispids ---------------------------------------------

struct ValueCase {
    const char* name;
    // 64 bits hold both a negative constant and a result code above 0x7FFFFFFF without changing
    // either, so all enumerations can share one table.
    int64_t declared;
    int64_t expected;
};

// # takes the argument as written, so the failure message shows the constant's name and not its
// number. The value may be an expression, because it lands inside the parentheses of the cast:
// 8192 + 4096 + 512 + 256 + 16 is compared as 13072.
#define VALUE(constant, value) ValueCase{#constant, static_cast<int64_t>(constant), static_cast<int64_t>(value)}
// For result codes with the top bit set. Going through uint32_t first keeps a signed 32-bit
// constant from being sign-extended: 0xC2FE0001 would otherwise become -1023541247 and differ from
// the expected 3271426049. The facility sits in the low 11 bits of the upper half: 0xC2FE & 0x7FF
// is 0x2FE, or 766, the value of ERR_DomainFonolix. POLTFonolix_FPAcquired and
// POLTFonolix_FPNotAcquired are small positive numbers, which SUCCEEDED accepts, and need only
// VALUE.
#define CODE(constant, value) \
    ValueCase{#constant, static_cast<int64_t>(static_cast<uint32_t>(constant)), static_cast<int64_t>(value)}

// Some values appear twice because two names share them: LIST_MATCH_ALBUM_SINGLE and
// LIST_MATCH_ALBUM_EXACT are both 3, FONOLIX_RETURN_SINGLE and FONOLIX_RETURN_EXACT_ONLY both 16.
// Numbers have meaning only within their own group: 1 is FONOLIX_MATCH_EXACT for a file but
// LIST_MATCH_ERROR for a list, and dispid 1 is one thing on the manager and another on its event
// interface. TEXT_HINT_ALL is a mask, 16 + 32 + 64 + 128 = 240, so it contains each of the three
// TEXT_HINT flags before it.
const ValueCase kValues[] = {
    // FonolixMatchType
    VALUE(MATCH_TYPE_TAGID, 1), VALUE(MATCH_TYPE_ITUNESID, 2), VALUE(MATCH_TYPE_ALBUM_ASSOCIATED, 3),
    VALUE(MATCH_TYPE_WF_HINT, 4), VALUE(MATCH_TYPE_WF, 5), VALUE(MATCH_TYPE_TXT_ON_WF, 6),
    VALUE(MATCH_TYPE_TXT_HINT, 7), VALUE(MATCH_TYPE_TXT, 8), VALUE(MATCH_TYPE_WF_TXT_HINT, 9),
    VALUE(MATCH_TYPE_WF_TXT, 10), VALUE(MATCH_TYPE_ALBUM_AND_TITLE, 11), VALUE(MATCH_TYPE_TXT_ALBUM_LEVEL, 12),
    VALUE(MATCH_TYPE_UNKNOWN, 13), VALUE(MATCH_TYPE_NONE, 14),
    // PoltFonolixMatchCode
    VALUE(FONOLIX_MATCH_NONE, 0), VALUE(FONOLIX_MATCH_EXACT, 1), VALUE(FONOLIX_MATCH_FUZZY, 2),
    VALUE(FONOLIX_MATCH_ALL, 3), VALUE(FONOLIX_MATCH_USER, 4), VALUE(FONOLIX_MATCH_ERROR, 5),
    VALUE(FONOLIX_MATCH_ALBUM_ASSOCIATED, 6),
    // FileInfoListMatchCode
    VALUE(LIST_MATCH_ERROR, 1), VALUE(LIST_MATCH_NONE, 2), VALUE(LIST_MATCH_ALBUM_SINGLE, 3),
    VALUE(LIST_MATCH_ALBUM_EXACT, 3), VALUE(LIST_MATCH_ALBUM_MULTIPLE, 4), VALUE(LIST_MATCH_TRACK_SINGLE, 5),
    VALUE(LIST_MATCH_TRACK_EXACT, 5), VALUE(LIST_MATCH_TRACK_MULTIPLE, 6), VALUE(LIST_MATCH_LIBRARY_SINGLE, 7),
    VALUE(LIST_MATCH_ALBUM_SINGLE_ASSOCIATED, 8),
    // PoltFonolixOptions
    VALUE(FONOLIX_DEFAULT, 0), VALUE(FONOLIX_LOOKUP_ASYNC, 1), VALUE(FONOLIX_RETURN_SINGLE, 16),
    VALUE(FONOLIX_RETURN_EXACT_ONLY, 16), VALUE(FONOLIX_RETURN_ALL, 32), VALUE(FONOLIX_GET_FP_FROM_APP, 256),
    VALUE(FONOLIX_GET_FP_INTERNAL, 512), VALUE(FONOLIX_GET_TAG_FROM_APP, 4096), VALUE(FONOLIX_GET_TAG_INTERNAL, 8192),
    VALUE(FONOLIX_PREFER_WF_MATCHES, 16384), VALUE(FONOLIX_DISABLE_TEXT_LOOKUPS, 32768),
    VALUE(FONOLIX_DISABLE_WF_QUERIES, 65536), VALUE(FONOLIX_DISABLE_TEXT_QUERIES, 131072),
    VALUE(FONOLIX_PREFER_WF_QUERIES, 262144), VALUE(FONOLIX_EXTRA_TEXT_QUERIES, 524288),
    VALUE(FONOLIX_DISABLE_FILENAME_PARSING, 1048576), VALUE(FONOLIX_HIGH_CONFIDENCE_RESULTS, 2097152),
    VALUE(FONOLIX_DEFAULT_OPTIONS, 8192 + 4096 + 512 + 256 + 16),
    // PoltFonolixStatus
    VALUE(STATUS_FONOLIX_Error, 1), VALUE(STATUS_FONOLIX_ProcessingFile, 2),
    VALUE(STATUS_FONOLIX_LookingUpWaveForm, 3), VALUE(STATUS_FONOLIX_LookingUpText, 4),
    VALUE(STATUS_FONOLIX_CheckForAbort, 5), VALUE(STATUS_ALBUMID_Querying, 6), VALUE(STATUS_ALBUMID_Queried, 7),
    VALUE(STATUS_ALBUMID_Processing, 8), VALUE(STATUS_ALBUMID_Processed, 9),
    VALUE(STATUS_FONOLIX_AnalyzingWaveForm, 10), VALUE(STATUS_ALBUMID_QueryingWF, 11),
    // FonolixThreadPriority
    VALUE(FONOLIX_THREAD_PRIORITY_HIGHEST, 1), VALUE(FONOLIX_THREAD_PRIORITY_ABOVE_NORMAL, 2),
    VALUE(FONOLIX_THREAD_PRIORITY_NORMAL, 3), VALUE(FONOLIX_THREAD_PRIORITY_BELOW_NORMAL, 4),
    VALUE(FONOLIX_THREAD_PRIORITY_LOWEST, 5), VALUE(FONOLIX_THREAD_PRIORITY_IDLE, 6),
    // POLTFonolix_LookupMode
    VALUE(WAVEFORM_LOOKUP, 1), VALUE(TEXT_LOOKUP, 2), VALUE(TEXT_LOCAL, 4), VALUE(TEXT_HINT_MULTI_EXACT, 16),
    VALUE(TEXT_HINT_MULTI_FUZZY, 32), VALUE(TEXT_HINT_FUZZY, 64), VALUE(TEXT_HINT_ALL, 240),
    // POLTFonolix_Results, facility 766
    VALUE(ERR_DomainFonolix, 766), VALUE(POLTFonolix_FPAcquired, 1), VALUE(POLTFonolix_FPNotAcquired, 2),
    CODE(POLTFonolix_UnsupportedFileFormat, 0xC2FE0001u), CODE(POLTFonolix_UnsupportedAudioFormat, 0xC2FE0002u),
    CODE(POLTFonolix_UnknownAlgorithm, 0xC2FE0003u), CODE(POLTFonolix_UnknownSetting, 0xC2FE0004u),
    CODE(POLTFonolix_POLTControlVersion, 0xC2FE0005u), CODE(POLTFonolix_TextHintsFailed, 0xC2FE0006u),
    CODE(POLTFonolix_NoTextAvailable, 0xC2FE0007u),
    // _IPOLTFonolixManagerEvents
    VALUE(DISPID_TrackIDStatusUpdate, 1), VALUE(DISPID_AlbumIDStatusUpdate, 2), VALUE(DISPID_TrackIDComplete, 3),
    VALUE(DISPID_AlbumIDComplete, 4), VALUE(DISPID_GetFingerprint, 5), VALUE(DISPID_GetTag, 6),
    VALUE(DISPID_LibraryIDListStarted, 7), VALUE(DISPID_LibraryIDListComplete, 8),
    VALUE(DISPID_LibraryIDComplete, 9), VALUE(DISPID_GetFingerprintInfo, 10), VALUE(DISPID_GetTagInfo, 11),
    // IPOLTFonolixManager, the interface late-bound callers reach
    VALUE(DISPID_MANAGER_VERSION, 1), VALUE(DISPID_MANAGER_INITIALIZE, 2), VALUE(DISPID_MANAGER_SHUTDOWN, 3),
    VALUE(DISPID_MANAGER_CREATEFINGERPRINTER, 4), VALUE(DISPID_MANAGER_LOOKUPFILE, 5),
    VALUE(DISPID_MANAGER_RESOLVELOOKUP, 6), VALUE(DISPID_MANAGER_COMPARETRACKTOFILE, 7),
};

TEST(InterfaceContract, EnumerationsCodesAndDispidsHaveTheirValues) {
    // EXPECT lets the loop go on after a mismatch. When an enumerator is inserted in the middle of
    // an implicitly numbered enumeration, the output therefore names each constant that has
    // shifted, not just the first.
    for (const ValueCase& c : kValues) EXPECT_EQ(c.declared, c.expected) << c.name;
}

// Hosts pass and receive these as 32-bit values.
static_assert(sizeof(FonolixMatchType) == 4 && sizeof(PoltFonolixMatchCode) == 4 &&
              sizeof(FileInfoListMatchCode) == 4 && sizeof(PoltFonolixOptions) == 4 &&
              sizeof(PoltFonolixStatus) == 4 && sizeof(FonolixThreadPriority) == 4 &&
              sizeof(POLTFonolix_LookupMode) == 4 && sizeof(POLTFonolix_Results) == 4);

}  // namespace
