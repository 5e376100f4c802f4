// The platform's API is C: an allocation that fails anywhere inside a call that reads outside input
// (the registry, RIFF files, file search) must come back as an error code, never as an exception
// through the caller's C frames. Global new is replaced here so that the n-th allocation of one call
// can be made to fail, for every n until the call runs through.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/filefind.h"
#include "platform/misc.h"
#include "platform/registry.h"
#include "platform/riff.h"
#include "tests/support/fail_alloc.h"
#include "tests/support/fixtures.h"

namespace {

class RegistryAllocation : public testutil::RegistryFixture {};

TEST_F(RegistryAllocation, EveryFailedAllocationIsAnErrorCode) {
    HKEY base = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Base\\Sub", &base), ERROR_SUCCESS);
    const std::u16string text = u"value";
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    const DWORD size = static_cast<DWORD>((text.size() + 1) * 2);
    ASSERT_EQ(RegSetValueExW(base, u"v", 0, REG_SZ, bytes, size), ERROR_SUCCESS);
    struct Call {
        const char* name;
        std::function<LONG()> run;
    } calls[] = {
        {"create", [] {
             HKEY k = nullptr;
             LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, u"New\\Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
             if (k) RegCloseKey(k);
             return rc;
         }},
        {"create narrow", [] {
             HKEY k = nullptr;
             LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, "Narrow", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
             if (k) RegCloseKey(k);
             return rc;
         }},
        {"open", [] {
             HKEY k = nullptr;
             LONG rc = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Base\\Sub", 0, KEY_READ, &k);
             if (k) RegCloseKey(k);
             return rc;
         }},
        {"set", [&] { return RegSetValueExW(base, u"w", 0, REG_SZ, bytes, size); }},
        {"set narrow", [&] { return RegSetValueExA(base, "n", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 4); }},
        {"query", [&] {
             BYTE out[64];
             DWORD n = sizeof out;
             return RegQueryValueExW(base, u"v", nullptr, nullptr, out, &n);
         }},
        {"query narrow", [&] {
             BYTE out[64];
             DWORD n = sizeof out;
             return RegQueryValueExA(base, "v", nullptr, nullptr, out, &n);
         }},
        {"enumerate keys", [] {
             char16_t name[32];
             DWORD n = 32;
             return RegEnumKeyExW(HKEY_CLASSES_ROOT, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         }},
        {"enumerate values", [&] {
             char16_t name[32];
             DWORD n = 32;
             return RegEnumValueW(base, 0, name, &n, nullptr, nullptr, nullptr, nullptr);
         }},
        {"delete value", [&] {
             LONG rc = RegDeleteValueW(base, u"w");
             return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
         }},
        {"delete tree", [] {
             LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, u"New");
             return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        LONG last = ERROR_NOT_ENOUGH_MEMORY;
        long failures = 0;
        bool noThrow = fail_alloc::ForEachFailure(
            call.run, [](LONG rc) { return rc == ERROR_NOT_ENOUGH_MEMORY; },
            [&](LONG rc, long n) {
                last = rc;
                failures = n;
                if (rc != ERROR_SUCCESS) {
                    EXPECT_EQ(rc, ERROR_NOT_ENOUGH_MEMORY) << "allocation " << n;
                }
            });
        EXPECT_TRUE(noThrow) << "an exception left the call";
        EXPECT_EQ(last, ERROR_SUCCESS);
        EXPECT_GT(failures, 0) << "the call allocates through the replaced operator new";
    }
    // What failed halfway left the registry readable and whole.
    BYTE out[64];
    DWORD n = sizeof out;
    EXPECT_EQ(RegQueryValueExW(base, u"v", nullptr, nullptr, out, &n), ERROR_SUCCESS);
    RegCloseKey(base);
}

// The file opens and searches report out-of-memory their own way; each call runs through once the
// failures stop.
TEST(FileAllocation, OpensAndSearchesReportFailedAllocations) {
    testutil::TempDir dir;
    dir.Write("a.wav", "RIFF\x04\x00\x00\x00WAVE");
    dir.Write("b.txt", "x");
    std::u16string wav, pattern;
    for (char c : dir.File("a.wav")) wav.push_back(static_cast<char16_t>(c));
    for (char c : dir.File("*")) pattern.push_back(static_cast<char16_t>(c));
    std::string narrow = dir.File("a.wav");
    struct Call {
        const char* name;
        std::function<bool(bool* outOfMemory)> run;  // true when it succeeded
    } calls[] = {
        {"mmioOpenW", [&](bool* oom) {
             MMIOINFO info{};
             HMMIO h = mmioOpenW(wav.data(), &info, MMIO_READ);
             *oom = !h && info.wErrorRet == MMIOERR_OUTOFMEMORY;
             if (h) mmioClose(h, 0);
             return h != nullptr;
         }},
        {"mmioOpenA", [&](bool* oom) {
             MMIOINFO info{};
             HMMIO h = mmioOpenA(narrow.data(), &info, MMIO_READ);
             *oom = !h && info.wErrorRet == MMIOERR_OUTOFMEMORY;
             if (h) mmioClose(h, 0);
             return h != nullptr;
         }},
        {"FindFirstFileW", [&](bool* oom) {
             WIN32_FIND_DATAW data{};
             HANDLE h = FindFirstFileW(pattern.c_str(), &data);
             *oom = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
             if (h == INVALID_HANDLE_VALUE) return false;
             bool more = FindNextFileW(h, &data) != FALSE;
             *oom = !more && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
             FindClose(h);
             return more;
         }},
        {"GetFileAttributesW", [&](bool* oom) {
             DWORD a = GetFileAttributesW(wav.c_str());
             *oom = a == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
             return a != INVALID_FILE_ATTRIBUTES;
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        bool ok = false;
        long failures = 0;
        bool noThrow = fail_alloc::ForEachFailure(
            [&] {
                bool oom = false;
                ok = call.run(&oom);
                return oom;
            },
            [](bool oom) { return oom; },
            [&](bool oom, long n) {
                if (oom) failures = n + 1;
                if (!oom) {
                    EXPECT_TRUE(ok) << "allocation " << n << " failed without an out-of-memory report";
                }
            });
        EXPECT_TRUE(noThrow) << "an exception left the call";
        EXPECT_TRUE(ok);
        EXPECT_GT(failures, 0) << "the call allocates through the replaced operator new";
    }
}

}  // namespace
