#include "module/object_map.h"

#include "engine/manager.h"
#include "engine/settings.h"
#include "fingerprint/fingerprint.h"
#include "fingerprint/fingerprinter.h"
#include "idl/module_ids.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"

namespace {

// The fingerprint classes refuse aggregation, which the factory checks before calling these.
HRESULT CreateFingerprinterEntry(IUnknown*, REFIID riid, void** ppv) { return CreateFingerprinterObject(riid, ppv); }
HRESULT CreateFingerprintEntry(IUnknown*, REFIID riid, void** ppv) { return CreateFingerprintObject(riid, ppv); }

// A class plugs in by naming its creator in its entry.
const ObjectMapEntry kObjectMap[] = {
    {&CLSID_POLTFonolixManager, u"PoltFonolix.POLTFonolixManager", u"POLTFonolixManager Class", u"Apartment", true,
     false, CreateManagerObject},
    {&CLSID_PoltFonolixFingerprinter, nullptr, nullptr, nullptr, false, false, CreateFingerprinterEntry},
    {&CLSID_PoltFonolixFingerprint, nullptr, nullptr, nullptr, false, false, CreateFingerprintEntry},
    {&CLSID_PoltFileInfo, u"PoltFonolix.PoltFileInfo", u"PoltFileInfo Class", u"both", false, false,
     CreateFileInfoObject},
    {&CLSID_PoltFileInfoList, u"PoltFonolix.PoltFileInfoList", u"PoltFileInfoList Class", u"both", false, true,
     CreateFileInfoListObject},
    {&CLSID_PoltFileInfoLists, u"PoltFonolix.PoltFileInfoLists", u"PoltFileInfoLists Class", u"both", false, false,
     nullptr},
    {&CLSID_PoltFonolixSettings, u"PoltFonolix.PoltFonolixSettings", u"PoltFonolixSettings Class", u"both", false,
     true, CreateSettingsObject},
};

}  // namespace

const ObjectMapEntry* ObjectMapBegin() { return kObjectMap; }
size_t ObjectMapSize() { return sizeof(kObjectMap) / sizeof(kObjectMap[0]); }

const ObjectMapEntry* FindObjectMapEntry(REFCLSID clsid) {
    for (const ObjectMapEntry& e : kObjectMap)
        if (*e.clsid == clsid) return &e;
    return nullptr;
}
