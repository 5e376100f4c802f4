// Test support: the stand-in component, loaded once per process the way the module loads it (dlopen and
// its exported entry points); its objects, and a fixture with its test interface over a small catalogue.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/text.h"
#include "tests/support/sibling_path.h"

namespace standin_test {

using platform::BStr;
using platform::ComPtr;

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using NoArgFn = HRESULT (*)();

// The library next to the test executable, loaded once per process.
inline void* StandInHandle() {
    static void* handle = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <class F>
F Export(const char* name) {
    void* handle = StandInHandle();
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

template <class T>
ComPtr<T> Create(REFCLSID clsid) {
    ComPtr<T> object;
    auto getObject = Export<GetObjectFn>("DllGetObject");
    if (getObject) getObject(clsid, IidOf<T>(), reinterpret_cast<void**>(&object));
    return object;
}

inline BStr B(const char16_t* text) { return BStr(text); }

inline std::u16string Text(const BStr& text) { return std::u16string(text.View()); }

// Signature of 30 values base, base + 10, ..., each shifted by `shift`.
inline std::u16string Signature(int base, int shift = 0) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        if (i) text += ' ';
        text += std::to_string(base + i * 10 + shift);
    }
    return std::u16string(text.begin(), text.end());
}

// Albums: A1 "First Light" (3 tracks), A2 a compilation whose track 1 is A1's track 1 again,
// A3 a single. T2 and T3 lie 900 apart, so a query half-way between is fuzzy for both.
class StandInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(StandInHandle(), nullptr) << dlerror();
        test_ = Create<IPoltControlStandInTest>(CLSID_PoltControlStandInTest);
        ASSERT_TRUE(test_);
        ASSERT_EQ(test_->Reset(), S_OK);
        AddAlbum(u"A1", u"First Light", u"The Examples", 0, u"1", u"3");
        AddTrack(u"A1", u"T1", u"Dawn", u"", Signature(100));
        AddTrack(u"A1", u"T2", u"Noon", u"", Signature(3000));
        AddTrack(u"A1", u"T3", u"Dusk", u"", Signature(3000, 30));
        AddAlbum(u"A2", u"Compilation Hits", u"Various Artists", 1, u"", u"2");
        AddTrack(u"A2", u"T4", u"Dawn", u"The Examples", NearCopy());
        AddTrack(u"A2", u"T5", u"Other", u"Someone", Signature(7000));
        AddAlbum(u"A3", u"Single", u"Solo", 0, u"", u"");
        AddTrack(u"A3", u"T6", u"Lonely", u"", Signature(12000));
    }
    void TearDown() override {
        if (test_) test_->Reset();
    }

    // T1's signature with the first ten values one higher: 10 away, near-exact.
    static std::u16string NearCopy() {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            if (i) text += ' ';
            text += std::to_string(100 + i * 10 + (i < 10 ? 1 : 0));
        }
        return std::u16string(text.begin(), text.end());
    }

    void AddAlbum(const char16_t* id, const char16_t* title, const char16_t* artist, LONG compilation,
                  const char16_t* rank, const char16_t* count) {
        ASSERT_EQ(test_->AddAlbum(B(id).Get(), B(title).Get(), B(artist).Get(), compilation, B(rank).Get(),
                                  B(count).Get()),
                  S_OK);
    }
    void AddTrack(const char16_t* album, const char16_t* id, const char16_t* title, const char16_t* artist,
                  const std::u16string& signature) {
        ASSERT_EQ(test_->AddTrack(B(album).Get(), B(id).Get(), B(title).Get(), B(artist).Get(), BStr(signature).Get()),
                  S_OK);
    }

    ComPtr<IPoltControl> NewControl() { return Create<IPoltControl>(CLSID_POLTControl); }

    template <class T>
    ComPtr<T> Aux(IPoltControl* control, LONG kind) {
        ComPtr<IDispatch> object;
        EXPECT_EQ(control->CreateObject(kind, &object), S_OK);
        ComPtr<T> typed;
        if (object) object.QueryInterface(&typed);
        return typed;
    }

    ComPtr<IPoltDisc> Disc(const char16_t* album, LONG matched, LONG full) {
        ComPtr<IPoltDisc> disc;
        EXPECT_EQ(test_->MakeDisc(B(album).Get(), matched, full, &disc), S_OK);
        return disc;
    }

    ComPtr<IPoltControlStandInTest> test_;
};

}  // namespace standin_test
