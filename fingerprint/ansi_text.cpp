/*
 * Converts text both ways by calling the platform twice, first to measure and then to fill. Both
 * counts include the terminating zero, so "abc" measures 4 and gives a BSTR of length 3.
 */
#include "fingerprint/ansi_text.h"

#include "platform/text.h"

BSTR AnsiToBstr(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (out) MultiByteToWideChar(CP_ACP, 0, text, -1, out, n);
    return out;
}

bool BstrToAnsi(const char16_t* text, std::string* out) {
    out->clear();
    if (!text) return false;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    out->resize(static_cast<size_t>(n));
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, out->data(), n, nullptr, nullptr) != n) return false;
    out->resize(static_cast<size_t>(n - 1));
    return true;
}
