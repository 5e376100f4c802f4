// Bounded printf-style formatting with the Windows meanings of %s/%S/%ws/%hs and 32-bit 'l'.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace {

// Collects output, keeping only what fits and counting the full length.
template <class Ch>
struct Sink {
    Ch* buffer;
    size_t count;
    size_t length = 0;
    void Put(Ch c) {
        if (buffer && length + 1 < count) buffer[length] = c;
        ++length;
    }
    void Finish() {
        if (!buffer || count == 0) return;
        buffer[length < count ? length : count - 1] = 0;
    }
};

template <class Ch>
void PutSpaces(Sink<Ch>& out, size_t n) {
    for (size_t i = 0; i < n; ++i) out.Put(static_cast<Ch>(' '));
}

template <class Ch>
void PutPadded(Sink<Ch>& out, const std::u16string& text, bool left, size_t width) {
    size_t pad = text.size() < width ? width - text.size() : 0;
    if (!left) PutSpaces(out, pad);
    for (char16_t c : text) {
        if constexpr (sizeof(Ch) == 1) {
            // Narrow output: wide text goes out through the ANSI code page.
            char b = '?';
            WideCharToMultiByte(CP_ACP, 0, &c, 1, &b, 1, nullptr, nullptr);
            out.Put(b);
        } else {
            out.Put(c);
        }
    }
    if (left) PutSpaces(out, pad);
}

// Text that arrives as bytes: for narrow output it is copied byte by byte.
template <class Ch>
void PutNarrowPadded(Sink<Ch>& out, const char* s, size_t len, bool left, size_t width) {
    if constexpr (sizeof(Ch) == 1) {
        size_t pad = len < width ? width - len : 0;
        if (!left) PutSpaces(out, pad);
        for (size_t i = 0; i < len; ++i) out.Put(s[i]);
        if (left) PutSpaces(out, pad);
    } else {
        std::u16string wide;
        for (size_t i = 0; i < len; ++i) {
            char16_t c = 0;
            MultiByteToWideChar(CP_ACP, 0, s + i, 1, &c, 1);
            wide.push_back(c);
        }
        PutPadded(out, wide, left, width);
    }
}

template <class Ch>
int Format(Ch* buffer, size_t count, const Ch* format, va_list args) {
    Sink<Ch> out{buffer, count};
    if (!format) {
        out.Finish();
        return -1;
    }
    constexpr bool kWideOutput = sizeof(Ch) == 2;
    const Ch* p = format;
    while (*p) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out.Put(*p++);
            continue;
        }
        // Flags, width, precision.
        std::string spec = "%";
        bool left = false;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
            if (*p == '-') left = true;
            spec.push_back(static_cast<char>(*p++));
        }
        int width = 0;
        if (*p == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                width = -width;
                spec.push_back('-');
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        }
        if (width) spec += std::to_string(width);
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            }
            if (precision >= 0) spec += "." + std::to_string(precision);
        }
        // Size prefixes: 0 = int, 'h' short, 'H' char, 'L' 64 bits, 'z' size_t; 'w'/'n' text width.
        char size = 0;
        char textWidth = 0;  // 'w' wide, 'n' narrow
        if (*p == 'h') {
            ++p;
            if (*p == 'h') {
                ++p;
                size = 'H';
            } else {
                size = 'h';
            }
            textWidth = 'n';
        } else if (*p == 'l') {
            ++p;
            if (*p == 'l') {
                ++p;
                size = 'L';
            }
            textWidth = 'w';
        } else if (*p == 'w') {
            ++p;
            textWidth = 'w';
        } else if (*p == 'I') {
            if (p[1] == '6' && p[2] == '4') {
                p += 3;
                size = 'L';
            } else if (p[1] == '3' && p[2] == '2') {
                p += 3;
            } else {
                ++p;
                size = 'z';
            }
        } else if (*p == 'z' || *p == 'j' || *p == 't') {
            ++p;
            size = 'z';
        } else if (*p == 'L') {
            ++p;  // long double is not used; taken as double
        }
        Ch conv = *p;
        if (!conv) break;
        ++p;
        switch (conv) {
            case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
                char buf[128];
                std::string f = spec;
                bool isSigned = conv == 'd' || conv == 'i';
                if (size == 'L' || size == 'z') {
                    f += "ll";
                    f.push_back(static_cast<char>(conv));
                    long long v = size == 'z' ? static_cast<long long>(va_arg(args, size_t)) : va_arg(args, long long);
                    std::snprintf(buf, sizeof buf, f.c_str(), v);
                } else {
                    int v = va_arg(args, int);
                    if (size == 'h') v = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
                    if (size == 'H') v = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
                    f.push_back(static_cast<char>(conv));
                    std::snprintf(buf, sizeof buf, f.c_str(), v);
                }
                PutNarrowPadded(out, buf, std::strlen(buf), false, 0);
                break;
            }
            case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
                char buf[512];
                std::string f = spec;
                f.push_back(static_cast<char>(conv));
                std::snprintf(buf, sizeof buf, f.c_str(), va_arg(args, double));
                PutNarrowPadded(out, buf, std::strlen(buf), false, 0);
                break;
            }
            case 'p': {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%016llX",
                              static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*))));
                PutNarrowPadded(out, buf, std::strlen(buf), left, static_cast<size_t>(width));
                break;
            }
            case 'c': case 'C': {
                bool wide = textWidth == 'w' || (textWidth == 0 && ((conv == 'c') == kWideOutput));
                int v = va_arg(args, int);
                if (wide) {
                    PutPadded(out, std::u16string(1, static_cast<char16_t>(v)), left, static_cast<size_t>(width));
                } else {
                    char b = static_cast<char>(v);
                    PutNarrowPadded(out, &b, 1, left, static_cast<size_t>(width));
                }
                break;
            }
            case 's': case 'S': {
                bool wide = textWidth == 'w' || (textWidth == 0 && ((conv == 's') == kWideOutput));
                if (wide) {
                    const char16_t* s = va_arg(args, const char16_t*);
                    if (!s) s = u"(null)";
                    size_t len = precision >= 0 ? WcsNLen(s, static_cast<size_t>(precision)) : WcsLen(s);
                    PutPadded(out, std::u16string(s, len), left, static_cast<size_t>(width));
                } else {
                    const char* s = va_arg(args, const char*);
                    if (!s) s = "(null)";
                    size_t len = precision >= 0 ? strnlen(s, static_cast<size_t>(precision)) : std::strlen(s);
                    PutNarrowPadded(out, s, len, left, static_cast<size_t>(width));
                }
                break;
            }
            default:
                // %n and unknown conversions end the output: nothing is written through the arguments.
                out.Finish();
                return -1;
        }
    }
    out.Finish();
    return static_cast<int>(out.length);
}

}  // namespace

PLATFORM_API int WcsFormatV(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = Format<char16_t>(buffer, count, format, copy);
    va_end(copy);
    return n;
}

PLATFORM_API int WcsFormat(char16_t* buffer, size_t count, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Format<char16_t>(buffer, count, format, args);
    va_end(args);
    return n;
}

PLATFORM_API int MbsFormatV(char* buffer, size_t count, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = Format<char>(buffer, count, format, copy);
    va_end(copy);
    return n;
}

PLATFORM_API int MbsFormat(char* buffer, size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = Format<char>(buffer, count, format, args);
    va_end(args);
    return n;
}
