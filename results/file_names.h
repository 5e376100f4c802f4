// How the album code names and compares files: a list names the file of its entry 1, and two names are
// the same under the user's locale, case-sensitively (a null name reads as empty).
#pragma once

#include "idl/fileinfolist.h"
#include "platform/bstr.h"
#include "platform/oleauto.h"

inline HRESULT FirstFileName(IPoltFileInfoList* list, platform::BStr* name) {
    return list->GetFileInfoFields(1, name->Out(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

inline bool SameFileName(const platform::BStr& a, const platform::BStr& b) {
    return VarBstrCmp(a.Get(), b.Get(), LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}
