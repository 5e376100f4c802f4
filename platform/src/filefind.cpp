// File search over opendir/stat: the last path element is a '*'/'?' pattern, matched case-insensitively.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "platform/filefind.h"
#include "platform/misc.h"
#include "platform/text.h"

#include "os_path.h"

using platform_internal::OsPath;

namespace {

struct FindState {
    DIR* dir = nullptr;
    std::string folder;     // with a trailing '/', or empty for the current folder
    std::u16string pattern;
    FindState() = default;
    FindState(const FindState&) = delete;
    FindState& operator=(const FindState&) = delete;
    ~FindState() {
        if (dir) closedir(dir);
    }
};

// The API is C: an allocation failure inside a call is reported as ERROR_NOT_ENOUGH_MEMORY.
template <typename R, typename F>
R Guarded(R failed, F&& f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed;
    }
}

std::mutex& FindMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_set<FindState*>& Finds() {
    static auto* set = new std::unordered_set<FindState*>;
    return *set;
}

// '*' any run, '?' one unit; iterative with backtracking to the last '*'.
bool Match(const std::u16string& pattern, const std::u16string& name) {
    size_t p = 0, n = 0, star = std::u16string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || WcToLower(pattern[p]) == WcToLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also takes names without that extension ("*.*" takes every name).
bool Matches(const std::u16string& pattern, const std::u16string& name) {
    if (Match(pattern, name)) return true;
    size_t n = pattern.size();
    return n >= 2 && pattern[n - 2] == u'.' && pattern[n - 1] == u'*' && Match(pattern.substr(0, n - 2), name);
}

FILETIME ToFileTime(const timespec& ts) {
    // 100 ns units since 1601-01-01.
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

DWORD AttributesOf(const struct stat& st, const std::string& name) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) a |= FILE_ATTRIBUTE_DEVICE;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Fills the next matching entry; false at the end.
bool Next(FindState* s, LPWIN32_FIND_DATAW data) {
    while (dirent* e = readdir(s->dir)) {
        std::u16string name = platform::ToUtf16(e->d_name);
        if (name.size() >= MAX_PATH || !Matches(s->pattern, name)) continue;
        struct stat st{};
        std::string full = s->folder + e->d_name;
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;  // vanished meanwhile
        std::memset(data, 0, sizeof(*data));
        data->dwFileAttributes = AttributesOf(st, e->d_name);
        data->ftCreationTime = ToFileTime(st.st_ctim);
        data->ftLastAccessTime = ToFileTime(st.st_atim);
        data->ftLastWriteTime = ToFileTime(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
        WcsCopy(data->cFileName, MAX_PATH, name.c_str());
        return true;
    }
    return false;
}

}  // namespace

PLATFORM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    return Guarded(INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        if (!lpFileName || !*lpFileName || !lpFindFileData) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        std::string path = OsPath(lpFileName);
        auto s = std::make_unique<FindState>();
        size_t slash = path.rfind('/');
        std::string pattern;
        if (slash == std::string::npos) {
            pattern = path;
        } else {
            s->folder = path.substr(0, slash + 1);
            pattern = path.substr(slash + 1);
        }
        s->pattern = platform::ToUtf16(pattern);
        if (s->pattern.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        s->dir = opendir(s->folder.empty() ? "." : s->folder.c_str());
        if (!s->dir) {
            int err = errno;
            SetLastError(err == ENOTDIR || err == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (!Next(s.get(), lpFindFileData)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        std::lock_guard<std::mutex> lock(FindMutex());
        Finds().insert(s.get());
        return s.release();
    });
}

PLATFORM_API BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto* s = static_cast<FindState*>(hFindFile);
    {
        std::lock_guard<std::mutex> lock(FindMutex());
        if (!Finds().count(s)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (!lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return Guarded(FALSE, [&]() -> BOOL {
        if (!Next(s, lpFindFileData)) {
            SetLastError(ERROR_NO_MORE_FILES);
            return FALSE;
        }
        return TRUE;
    });
}

PLATFORM_API BOOL FindClose(HANDLE hFindFile) {
    auto* s = static_cast<FindState*>(hFindFile);
    {
        std::lock_guard<std::mutex> lock(FindMutex());
        if (!Finds().erase(s)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    delete s;  // closes the folder
    return TRUE;
}

PLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    return Guarded(INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
        if (!lpFileName || !*lpFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_FILE_ATTRIBUTES;
        }
        std::string path = OsPath(lpFileName);
        struct stat st{};
        if (stat(path.c_str(), &st) != 0) {
            SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
            return INVALID_FILE_ATTRIBUTES;
        }
        size_t slash = path.rfind('/');
        return AttributesOf(st, slash == std::string::npos ? path : path.substr(slash + 1));
    });
}
