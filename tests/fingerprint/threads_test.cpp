// The fingerprinter and the fingerprint are handed between threads by hosts: their reference counts
// must hold under concurrent AddRef and Release (ThreadSanitizer checks the counts themselves).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fingerprint/fingerprint.h"
#include "fingerprint/fingerprinter.h"
#include "foundation/memory.h"
#include "platform/comptr.h"

namespace {

template <class T>
void HammerCount(T* object) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 2000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    for (std::thread& thread : threads) thread.join();
}

TEST(ReferenceCounts, HoldUnderConcurrentAddRefAndRelease) {
    MemInit(nullptr, nullptr);
    platform::ComPtr<IPoltFonolixFingerprinter> fingerprinter;
    ASSERT_EQ(CreateFingerprinterObject(IidOf<IPoltFonolixFingerprinter>(), reinterpret_cast<void**>(&fingerprinter)),
              S_OK);
    HammerCount(fingerprinter.Get());
    // Exactly the one reference of the test is left.
    fingerprinter->AddRef();
    EXPECT_EQ(fingerprinter->Release(), 1u);

    platform::ComPtr<IPoltFonolixFingerprint> fingerprint;
    ASSERT_EQ(CreateFingerprintObject(IidOf<IPoltFonolixFingerprint>(), reinterpret_cast<void**>(&fingerprint)), S_OK);
    HammerCount(fingerprint.Get());
    fingerprint->AddRef();
    EXPECT_EQ(fingerprint->Release(), 1u);
}

}  // namespace
