#include "component/file_ext.h"

#include "platform/text.h"

bool HasFileExtension(const OLECHAR* name, const OLECHAR* extension) {
    if (!name || !extension) return false;
    const OLECHAR* dot = nullptr;
    for (const OLECHAR* p = name; *p; ++p)
        if (*p == u'.') dot = p;
    if (!dot) return false;
    const OLECHAR* e = extension;
    for (const OLECHAR* p = dot; *p; ++p, ++e) {
        if (!*e) return false;
        if (static_cast<OLECHAR>(WcToLower(*p)) != *e) return false;
    }
    return *e == 0;
}

bool IsWmaFile(const OLECHAR* name) { return HasFileExtension(name, u".wma"); }
bool IsAsfFile(const OLECHAR* name) { return HasFileExtension(name, u".asf"); }
bool IsMp3File(const OLECHAR* name) { return HasFileExtension(name, u".mp3"); }
