/*
 * Maps the system's own failure codes to messages and publishes them as COM error information for
 * the calling thread.
 */
#include "engine/errors.h"

#include "idl/manager.h"
#include "idl/module_ids.h"
#include "platform/com.h"
#include "platform/error_info.h"

const OLECHAR* FonolixErrorMessage(HRESULT code) {
    // HRESULT is signed and these codes have the top bit set, hence the unsigned compare.
    switch (static_cast<uint32_t>(code)) {
        case 0xC2FE0001u: return u"Unsupported file format";
        case 0xC2FE0002u: return u"Unsupported audio format";
        case 0xC2FE0003u: return u"Unknown algorithm";
        case 0xC2FE0004u: return u"Unknown setting";
        case 0xC2FE0005u: return u"Bad POLTControl version";
        case 0xC2FE0006u: return u"Text hints failed";
        case 0xC2FE0007u: return u"No text available";
        default: return u"Unknown error";
    }
}

HRESULT ReportFonolixError(HRESULT code, const OLECHAR* text) {
    // 0xC2FE0001, for example, carries facility 0x2FE, which is 766.
    if (SUCCEEDED(code) || HRESULT_FACILITY(code) != ERR_DomainFonolix) return code;
    LPOLESTR progId = nullptr;
    // An unregistered class only costs the source name; the error is still set.
    if (FAILED(ProgIDFromCLSID(CLSID_POLTFonolixManager, &progId))) progId = nullptr;
    SetComErrorInfo(code, text ? text : FonolixErrorMessage(code), IPOLTFonolixManager::iid, progId);
    CoTaskMemFree(progId);
    return code;
}
