// A host as a host would be written, for tests on generated WAV files: it loads libPoltFonolix.so and the
// stand-in component with dlopen, reaches everything through their exports, and keeps what the
// manager's completion events deliver.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "idl/fileinfo.h"
#include "idl/fileinfolist.h"
#include "idl/fileinfolists.h"
#include "idl/manager.h"
#include "idl/module_ids.h"
#include "idl/polt_control.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "tests/fingerprint/test_audio.h"
#include "tests/support/com_objects.h"
#include "tests/support/sibling_path.h"

namespace wav_host {

using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using SetHinstFn = HRESULT (*)(HINSTANCE);

constexpr uint32_t kRate = 44100;

// A recording of its own for each `song`, interleaved: three tones with their own pitches and loudness
// curves.
inline std::vector<int16_t> Song(int song, double gain, double noise, uint32_t seconds = 20, uint32_t rate = kRate,
                                 uint32_t channels = 2) {
    // Counts samples, not frames: the defaults give 44100 * 20 * 2 = 1764000. The cast comes first
    // so that the product is not formed in 32 bits.
    std::vector<int16_t> out(static_cast<size_t>(rate) * seconds * channels);
    uint32_t state = 7u + static_cast<uint32_t>(song);
    const double f1 = 180.0 + 140 * song, f2 = 700.0 + 260 * song, f3 = 1900.0 + 530 * song;
    for (size_t f = 0; f < out.size() / channels; ++f) {
        const double t = static_cast<double>(f) / rate;
        const double e1 = 0.5 + 0.5 * std::sin(2 * M_PI * (0.3 + 0.2 * song) * t);
        const double e2 = 0.5 + 0.5 * std::sin(2 * M_PI * (1.1 + 0.37 * song) * t + song);
        const double e3 = 0.5 + 0.5 * std::sin(2 * M_PI * (0.17 + 0.05 * song) * t);
        // The three amplitudes add up to at most 13500, so without noise the gain can reach about
        // 2.4 before a sample leaves the int16_t range.
        double v = 7000 * e1 * std::sin(2 * M_PI * f1 * t) + 4000 * e2 * std::sin(2 * M_PI * f2 * t) +
                   2500 * e3 * std::sin(2 * M_PI * f3 * t);
        for (uint32_t c = 0; c < channels; ++c) {
            // Advances for each sample of each channel, so the channels share their tones but not
            // their noise, and the same song always gets the same sequence. The top 24 bits become
            // a value from -0.5 up to 0.5, which makes `noise` the full width of the disturbance
            // in sample steps.
            state = state * 1664525u + 1013904223u;
            const double n = noise * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
            out[channels * f + c] = static_cast<int16_t>(std::lround(gain * v + n));
        }
    }
    return out;
}

// Widens byte by byte, which is right for ASCII text only.
inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The host's sink: keeps what TrackIDComplete and AlbumIDComplete deliver.
class CompletionSink final : public StackObject<IDispatch> {
public:
    CompletionSink() : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_TrackIDComplete && id != DISPID_AlbumIDComplete) return S_OK;
        std::lock_guard<std::mutex> guard(lock);
        // COM passes event arguments in reverse, so rgvarg[0] is the last one, here the result
        // object, and rgvarg[2] the third from the end.
        IDispatch* out = params->rgvarg[0].pdispVal;
        if (id == DISPID_TrackIDComplete) {
            code = params->rgvarg[2].lVal;
            // Emptied first, so that an event without a result does not leave the previous event's
            // list in place. The QueryInterface below takes a reference that keeps the new list
            // alive after Invoke returns.
            list.Reset();
            if (out) out->QueryInterface(IPoltFileInfoList::iid, reinterpret_cast<void**>(&list));
            thread = GetCurrentThreadId();
            // Counted last, so whoever sees the number change finds the code, list and thread
            // already stored.
            ++completions;
        } else {
            albumCode = params->rgvarg[2].lVal;
            lists.Reset();
            if (out) out->QueryInterface(IPoltFileInfoLists::iid, reinterpret_cast<void**>(&lists));
            albumThread = GetCurrentThreadId();
            ++albumCompletions;
        }
        return S_OK;
    }
    std::mutex lock;
    // The fields up to the counters are written under `lock`, and each event overwrites what the
    // one before it left.
    LONG code = 0, albumCode = 0;
    platform::ComPtr<IPoltFileInfoList> list;
    platform::ComPtr<IPoltFileInfoLists> lists;
    DWORD thread = 0, albumThread = 0;
    // TrackIDComplete also fires for each file of an album run.
    std::atomic<int> completions{0}, albumCompletions{0};
};

class WavHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Both libraries export a DllGetObject. RTLD_LOCAL keeps their symbols out of the global
        // scope, and each dlsym below names the handle it means.
        component = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(component, nullptr) << dlerror();
        module = dlopen(SiblingPath("libPoltFonolix.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        getObject = reinterpret_cast<GetObjectFn>(dlsym(module, "DllGetObject"));
        auto setHinst = reinterpret_cast<SetHinstFn>(dlsym(module, "DllSetPoltHINST"));
        auto componentObject = reinterpret_cast<GetObjectFn>(dlsym(component, "DllGetObject"));
        ASSERT_TRUE(getObject && setHinst && componentObject);
        // The module receives the component's handle before any object is requested from it.
        ASSERT_EQ(setHinst(reinterpret_cast<HINSTANCE>(component)), S_OK);
        ASSERT_EQ(componentObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid,
                                  reinterpret_cast<void**>(&probe)),
                  S_OK);
        probe->Reset();
        ASSERT_EQ(componentObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control)), S_OK);
        ASSERT_EQ(getObject(CLSID_POLTFonolixManager, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)),
                  S_OK);
        platform::ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
        // The sink is connected before Initialize, so no event of the initialised manager can come
        // too early for it.
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        ASSERT_EQ(manager->Initialize(control.Get()), S_OK);
    }
    void TearDown() override {
        if (manager) {
            // Shutdown waits for the worker, so it comes before the sink is disconnected and the
            // references are dropped.
            manager->Shutdown();
            point->Unadvise(cookie);
        }
        point.Reset();
        manager.Reset();
        control.Reset();
        {
            std::lock_guard<std::mutex> guard(sink.lock);
            sink.list.Reset();
            sink.lists.Reset();
        }
        // A raw pointer, released by hand; it is still null when SetUp stopped before obtaining
        // it.
        if (probe) probe->Release();
    }

    // The signature the module's own fingerprinter gives `file`.
    platform::BStr Signature(const std::u16string& file) {
        platform::BStr signature(u"");
        platform::ComPtr<IPoltFonolixFingerprinter> fingerprinter;
        platform::ComPtr<IPoltFonolixFingerprint> fp;
        EXPECT_EQ(manager->CreateFingerprinter(nullptr, &fingerprinter), S_OK);
        // ASSERT macros need a void function, so a failure here is recorded by EXPECT and the
        // caller receives an empty signature.
        if (!fingerprinter) return signature;
        platform::BStr name(file);
        EXPECT_EQ(fingerprinter->GetFileFingerprint(name.Get(), &fp), S_OK);
        if (fp) {
            EXPECT_EQ(fp->get_Signature(signature.Out()), S_OK);
        }
        return signature;
    }

    // Pumps the host's messages until `completions` counted beyond `before`, then waits for the worker
    // (Shutdown) and initialises the manager again. False when nothing arrived.
    bool AwaitCompletion(const std::atomic<int>& completions, int before) {
        // `before` has to be read before the run is started, or a quick completion would be
        // missed. With at least 1 ms per turn, the wait gives up after a minute or somewhat more.
        for (int i = 0; i < 60000 && completions.load() == before; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(1);
        }
        // Taken before Shutdown, so a completion that is delivered only during the shutdown does
        // not count as arrived.
        const bool arrived = completions.load() != before;
        manager->Shutdown();
        manager->Initialize(control.Get());
        return arrived;
    }

    void* component = nullptr;
    void* module = nullptr;
    GetObjectFn getObject = nullptr;
    IPoltControlStandInTest* probe = nullptr;
    platform::ComPtr<IPoltControl> control;
    platform::ComPtr<IPOLTFonolixManager3> manager;
    platform::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    CompletionSink sink;
};

}  // namespace wav_host
