#include "module/object_map.h"

#include "engine/manager.h"
#include "engine/settings.h"
#include "fingerprint/fingerprint.h"
#include "fingerprint/fingerprinter.h"
#include "idl/module_ids.h"
#include "platform/class_factory.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "results/fileinfolists.h"

namespace {

using platform::Aggregation;

// Creates one object; `outer` has already passed the factory's aggregation rules.
using ObjectCreator = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

// The module's classes count their own references and module locks, so the factory only checks the
// arguments and hands creation to the class's creator.
template <ObjectCreator Create>
struct CreatedBy {
    static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv) { return Create(outer, riid, ppv); }
};

template <ObjectCreator Create, Aggregation A = Aggregation::Refused>
constexpr FactoryMaker kFactoryOf = &platform::CreateClassFactory<CreatedBy<Create>, A>;

// The fingerprint classes refuse aggregation, which the factory checks before calling these.
HRESULT CreateFingerprinterEntry(IUnknown*, REFIID riid, void** ppv) { return CreateFingerprinterObject(riid, ppv); }
HRESULT CreateFingerprintEntry(IUnknown*, REFIID riid, void** ppv) { return CreateFingerprintObject(riid, ppv); }

// A class plugs in by naming its factory in its entry.
const ObjectMapEntry kObjectMap[] = {
    {&CLSID_POLTFonolixManager, u"PoltFonolix.POLTFonolixManager", u"POLTFonolixManager Class", u"Apartment", true,
     kFactoryOf<CreateManagerObject>},
    {&CLSID_PoltFonolixFingerprinter, nullptr, nullptr, nullptr, false, kFactoryOf<CreateFingerprinterEntry>},
    {&CLSID_PoltFonolixFingerprint, nullptr, nullptr, nullptr, false, kFactoryOf<CreateFingerprintEntry>},
    {&CLSID_PoltFileInfo, u"PoltFonolix.PoltFileInfo", u"PoltFileInfo Class", u"both", false,
     kFactoryOf<CreateFileInfoObject>},
    {&CLSID_PoltFileInfoList, u"PoltFonolix.PoltFileInfoList", u"PoltFileInfoList Class", u"both", false,
     kFactoryOf<CreateFileInfoListObject, Aggregation::Allowed>},
    {&CLSID_PoltFileInfoLists, u"PoltFonolix.PoltFileInfoLists", u"PoltFileInfoLists Class", u"both", false,
     kFactoryOf<CreateFileInfoListsObject>},
    {&CLSID_PoltFonolixSettings, u"PoltFonolix.PoltFonolixSettings", u"PoltFonolixSettings Class", u"both", false,
     kFactoryOf<CreateSettingsObject, Aggregation::Allowed>},
};

}  // namespace

const ObjectMapEntry* ObjectMapBegin() { return kObjectMap; }
size_t ObjectMapSize() { return sizeof(kObjectMap) / sizeof(kObjectMap[0]); }

const ObjectMapEntry* FindObjectMapEntry(REFCLSID clsid) {
    for (const ObjectMapEntry& e : kObjectMap)
        if (*e.clsid == clsid) return &e;
    return nullptr;
}
