/*
 * Runs four writers and one reader as threads of one process on the same registry file. The
 * writers' key names do not overlap, so after the joins the number of keys under T shows whether
 * an update was lost, and the reader meanwhile checks that it meets no other state than a present
 * or a missing key.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "tests/support/fixtures.h"

namespace {

class RegistryThreads : public testutil::RegistryFixture {};

// Writers on several threads of one process, with readers beside them, lose nothing and read no torn file.
TEST_F(RegistryThreads, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kKeys = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kKeys; ++i) {
                // Thread 0 makes kaA to kaO, thread 1 kbA to kbO and so on, so names differ even
                // when case is ignored.
                std::u16string path = u"T\\k" + std::u16string(1, static_cast<char16_t>(u'a' + t)) +
                                      std::u16string(1, static_cast<char16_t>(u'A' + i));
                HKEY key = nullptr;
                ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key), ERROR_SUCCESS);
                DWORD v = static_cast<DWORD>(i);
                ASSERT_EQ(RegSetValueExW(key, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
                RegCloseKey(key);
            }
        });
    }
    threads.emplace_back([] {
        for (int i = 0; i < 50; ++i) {
            HKEY key = nullptr;
            LONG rc = RegOpenKeyExW(HKEY_CLASSES_ROOT, u"T", 0, KEY_READ, &key);
            // The reader may run before the first write, when T does not exist yet.
            ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) << rc;
            if (key) RegCloseKey(key);
        }
    });
    for (auto& t : threads) t.join();
    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"T", 0, KEY_READ, &root), ERROR_SUCCESS);
    DWORD count = 0;
    for (;; ++count) {
        char16_t name[16];
        DWORD len = 16;
        if (RegEnumKeyExW(root, count, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    EXPECT_EQ(count, static_cast<DWORD>(kThreads * kKeys));
    RegCloseKey(root);
}

}  // namespace
