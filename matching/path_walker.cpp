#include "matching/path_walker.h"

#include "matching/string_helpers.h"
#include "platform/misc.h"
#include "platform/text.h"

namespace {

// Filled once, by the first walker constructed.
OLECHAR gUserName[256];
uint32_t gUserNameLength = 0;

const OLECHAR* const kIgnoredFolders[] = {u"My Music", u"My Documents", u"Documents and Settings"};

// Walkers run on several threads at once: the first fill is guarded so no thread reads a half-made name.
void EnsureUserName() {
    static const bool filled = (CFolderPathWalker::InitUserName(), true);
    (void)filled;
}

}  // namespace

void CFolderPathWalker::InitUserName() {
    OLECHAR value[256] = {};
    DWORD n = GetEnvironmentVariableW(u"USERNAME", value, 256);
    if (n >= 256) {
        // Longer than the buffer: read the whole value, keep its first 255 characters.
        std::u16string whole(n, u'\0');
        const DWORD got = GetEnvironmentVariableW(u"USERNAME", whole.data(), n);
        n = got < n ? got : 0;
        if (n > 255) n = 255;
        for (DWORD i = 0; i < n; ++i) value[i] = whole[i];
        value[n] = 0;
    }
    WcsCopy(gUserName, 256, value);
    gUserNameLength = static_cast<uint32_t>(WcsLen(gUserName));
}

bool CFolderPathWalker::IsIgnoredFolder(const OLECHAR* folder) {
    if (!folder) return false;
    EnsureUserName();
    if (gUserNameLength != 0 && WcsNCmp(folder, gUserName, gUserNameLength) == 0) return true;
    for (const OLECHAR* ignored : kIgnoredFolders)
        if (WcsNICmp(folder, ignored, WcsLen(ignored)) == 0) return true;
    return false;
}

CFolderPathWalker::CFolderPathWalker(const OLECHAR* path) {
    EnsureUserName();
    folderPart_[0] = 0;
    if (!path) return;

    const OLECHAR* rest = path;
    if (((rest[0] >= u'A' && rest[0] <= u'Z') || (rest[0] >= u'a' && rest[0] <= u'z')) && rest[1] == u':')
        rest += 2;  // drive prefix
    if (WcsChr(rest, u'\\'))
        separator_ = u'\\';
    else if (WcsChr(rest, u'/'))
        separator_ = u'/';
    separatorText_[0] = separator_;

    // A leading separator, and a second one of a network path, start no folder.
    if (IsPathSeparator(rest[0])) {
        ++rest;
        if (IsPathSeparator(rest[0])) ++rest;
    }
    const OLECHAR* last = LastPathSeparator(rest);
    if (!last) {
        fileName_ = rest;  // no folders
        return;
    }
    fileName_ = last + 1;
    size_t n = static_cast<size_t>(last - rest);
    if (n > 1023) n = 1023;
    for (size_t i = 0; i < n; ++i) folderPart_[i] = rest[i];
    folderPart_[n] = 0;
}

OLECHAR* CFolderPathWalker::NextFolder() {
    for (;;) {
        if (walkOver_ || folderPart_[0] == 0) return nullptr;
        if (!cursor_) {
            // Start on the second-to-last folder, or on the only one.
            OLECHAR* start = folderPart_;
            OLECHAR* previous = folderPart_;
            for (OLECHAR* p = folderPart_; *p; ++p) {
                if (IsPathSeparator(*p)) {
                    previous = start;
                    start = p + 1;
                }
            }
            cursor_ = previous;
        }
        OLECHAR* candidate = cursor_;
        OLECHAR* p = candidate;
        while (*p && !IsPathSeparator(*p)) ++p;
        if (*p) {
            separatorPos_ = p;
            *p = 0;
            cursor_ = p + 1;
        } else {
            walkOver_ = true;  // that was the last folder
        }
        if (!IsIgnoredFolder(candidate)) return candidate;
    }
}

void CFolderPathWalker::BuildShortPath(OLECHAR* buffer, size_t size) {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    size_t length = 0;
    // A piece goes in with its separator or not at all, so no separator is left dangling.
    auto append = [&](const OLECHAR* piece) {
        const size_t n = WcsLen(piece);
        const size_t separator = length > 0 ? 1 : 0;
        if (length + separator + 1 + n >= size) return;
        if (separator) buffer[length++] = separator_;
        WcsCopy(buffer + length, size - length, piece);
        length += n;
    };
    while (const OLECHAR* folder = NextFolder()) append(folder);
    if (fileName_) append(fileName_);
}
