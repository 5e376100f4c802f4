/*
 * Helpers for the matching code: fixed-size text buffers, bounded formatting, comparisons that
 * accept null, normalising, path splitting, and reading a track number or a various-artists mark
 * from tag objects. Buffers come zeroed from AllocTextBuffer and go back through FreeTextBuffer.
 * Strings handed out as BSTR belong to the caller.
 */
#include "matching/string_helpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "idl/fileinfo.h"
#include "idl/polt_control_tag.h"
#include "matching/normalizer.h"
#include "platform/oleauto.h"
#include "platform/text.h"

OLECHAR* AllocTextBuffer(OLECHAR** buffer) {
    *buffer = static_cast<OLECHAR*>(std::calloc(kTextBufferChars, sizeof(OLECHAR)));
    return *buffer;
}

void FreeTextBuffer(OLECHAR** buffer) {
    if (!buffer) return;
    std::free(*buffer);
    *buffer = nullptr;
}

// Returns 0 even when the text was cut. The buffer is cleared before formatting, so it must not be
// among the arguments too; the same holds for FormatW.
int FormatA(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return -1;
    std::memset(buffer, 0, size);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = 0;
    return 0;
}

int FormatW(OLECHAR* buffer, size_t count, const OLECHAR* format, ...) {
    if (!buffer || count == 0) return -1;
    std::memset(buffer, 0, count * sizeof(OLECHAR));
    va_list args;
    va_start(args, format);
    WcsFormatV(buffer, count, format, args);
    va_end(args);
    buffer[count - 1] = 0;
    return 0;
}

namespace {

// Reduces a comparison result to exactly -1, 0 or 1, whatever magnitude the comparison returned.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int CompareStrings(const OLECHAR* a, const OLECHAR* b) {
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return Sign(WcsCmp(a, b));
}

int CompareStringsNoCase(const OLECHAR* a, const OLECHAR* b) {
    if (!a && !b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return Sign(WcsICmp(a, b));
}

// Orders text first, then empty strings, then null. The null tests must come first because the
// later ones read a[0] and b[0].
int CompareStringsEmptyLast(const OLECHAR* a, const OLECHAR* b) {
    if (!a && !b) return 0;
    if (!b) return -1;
    if (!a) return 1;
    if (!a[0] && b[0]) return 1;
    if (a[0] && !b[0]) return -1;
    return Sign(WcsICmp(a, b));
}

// An empty source returns 0 without touching the destination, so a caller that reuses a buffer has
// to clear it beforehand. A result cut to fit counts as success.
int NormalizeTextToBuffer(const OLECHAR* source, OLECHAR* destination, size_t destinationChars) {
    if (!source || !source[0] || !destination || destinationChars == 0) return 0;
    // Straight into the destination, cut to fit as before; nothing is allocated.
    const int rc = NormalizeTextWInto(source, destination, destinationChars, nullptr, NORM_MATCHING_FLAGS, nullptr);
    return rc == NORM_E_RANGE ? 0 : rc;
}

int NormalizeBstr(BSTR* string) {
    if (!string || !*string || !**string) return 0;
    OLECHAR* text = nullptr;
    OLECHAR* normalized = nullptr;
    if (!AllocTextBuffer(&text) || !AllocTextBuffer(&normalized)) {
        // Nothing else needs freeing: normalized is still null if either allocation failed.
        FreeTextBuffer(&text);
        return NORM_E_NOMEM;
    }
    FormatW(text, kTextBufferChars, u"%ws", *string);
    int rc = NormalizeTextToBuffer(text, normalized, kTextBufferChars);
    if (rc == 0) {
        BSTR replacement = SysAllocString(normalized);
        // The old string is freed after its replacement exists, so on failure *string stays valid
        // and unchanged.
        if (replacement) {
            SysFreeString(*string);
            *string = replacement;
        } else {
            rc = NORM_E_NOMEM;
        }
    }
    FreeTextBuffer(&text);
    FreeTextBuffer(&normalized);
    return rc;
}

const OLECHAR* LastPathSeparator(const OLECHAR* path) {
    const OLECHAR* last = nullptr;
    for (const OLECHAR* p = path; *p; ++p)
        if (IsPathSeparator(*p)) last = p;
    return last;
}

HRESULT SplitFolderAndName(const OLECHAR* path, BSTR* folder, BSTR* name) {
    if (!folder || !name) return E_POINTER;
    const size_t fullLength = path ? WcsLen(path) : 0;
    if (fullLength == 0) return E_INVALIDARG;
    OLECHAR copy[MAX_PATH];
    WcsCopy(copy, MAX_PATH, path);
    const OLECHAR* separator = LastPathSeparator(copy);
    const OLECHAR* namePart = separator ? separator + 1 : copy;
    const size_t nameLength = WcsLen(namePart);
    // The separator goes to neither part: "music/a.mp3" gives "music" and "a.mp3", and a bare file
    // name gives an empty folder.
    size_t folderLength = separator ? static_cast<size_t>(separator - copy) : 0;
    if (fullLength - nameLength + 1 >= MAX_PATH) folderLength = 0;
    *name = SysAllocString(namePart);
    *folder = SysAllocStringLen(copy, static_cast<UINT>(folderLength));
    return S_OK;
}

// A non-zero number from the tag wins; otherwise the file name is searched. The tag text is read
// up to its first non-digit, so "7/12" gives 7.
LONG GetTrackNumber(const OLECHAR* fileName, IPoltTag* tag) {
    LONG number = 0;
    if (tag) {
        BSTR text = nullptr;
        if (SUCCEEDED(tag->get_TrackNumberText(&text)) && text) {
            for (const OLECHAR* p = text; WcIsDigit(*p); ++p) {
                number = number * 10 + (*p - u'0');
                if (number > 100000) break;  // far beyond any track number
            }
        }
        SysFreeString(text);
    }
    if (number != 0 || !fileName) return number;

    const OLECHAR* separator = LastPathSeparator(fileName);
    const OLECHAR* namePart = separator ? separator + 1 : fileName;
    // Digits in the extension, as in "mp3", stay out of the search, and a name without a dot gives
    // 0.
    const OLECHAR* extension = WcsRChr(namePart, u'.');
    if (!extension) return 0;
    LONG taken = 0;
    for (const OLECHAR* p = namePart; p < extension;) {
        if (!WcIsDigit(*p)) {
            ++p;
            continue;
        }
        if (*p == u'0') ++p;
        LONG run = 0;
        while (p < extension && WcIsDigit(*p)) {
            // Stops growing at four digits, which cannot overflow and is already out of the
            // accepted range.
            if (run < 1000) run = run * 10 + (*p - u'0');
            ++p;
        }
        // A 1 gives way to a later number, while any other number stays: "1-05 Song.mp3" gives 5
        // and "07 99 Songs.mp3" gives 7. Runs outside 1 to 99, such as a year, are passed over.
        if (run >= 1 && run <= 99 && (taken == 0 || taken == 1)) taken = run;
        if (p < extension) ++p;  // the character after the run
    }
    return taken;
}

bool IsVariousArtists(IPoltDisc* disc) {
    if (!disc) return false;
    LONG compilation = 0;
    // The mark alone is enough; if it cannot be read or is not 1, the artist name decides.
    if (SUCCEEDED(disc->get_Compilation(&compilation)) && compilation == 1) return true;
    BSTR artist = nullptr;
    bool various = false;
    if (SUCCEEDED(disc->get_Artist(&artist))) {
        BSTR expected = SysAllocString(u"Various Artists");
        various = VarBstrCmp(artist, expected, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
        SysFreeString(expected);
    }
    SysFreeString(artist);
    return various;
}

bool IsVariousArtistsOf(IPoltFileInfo* fileInfo) {
    if (!fileInfo) return false;
    IPoltDisc* disc = nullptr;
    if (FAILED(fileInfo->get_Disc(&disc)) || !disc) return false;
    const bool various = IsVariousArtists(disc);
    // get_Disc hands over a reference, which is given back once the answer has been worked out.
    disc->Release();
    return various;
}
