#include "engine/jobs/album_progress.h"

#include <atomic>
#include <new>

#include "engine/events.h"
#include "engine/manager.h"
#include "platform/comptr.h"

namespace {

class AlbumProgress final : public IAlbumProgressSink {
public:
    explicit AlbumProgress(CPOLTFonolixManager* manager) : manager_(manager) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IidOf<IUnknown>() && riid != IidOf<IAlbumProgressSink>()) return E_NOINTERFACE;
        *ppv = static_cast<IAlbumProgressSink*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refs_); }
    STDMETHOD_(ULONG, Release)() override {
        LONG left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    bool AlbumStatusUpdate(LONG status, const OLECHAR* filename, LONG current, LONG total) override {
        LONG abort = 0;
        manager_->Events().Fire_AlbumIDStatusUpdate(status, filename, current, total, &abort);
        return manager_->ShouldAbort(abort);
    }

private:
    std::atomic<LONG> refs_{0};
    platform::ComPtr<CPOLTFonolixManager> manager_;
};

}  // namespace

HRESULT CreateAlbumProgress(CPOLTFonolixManager* manager, IAlbumProgressSink** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!manager) return E_INVALIDARG;
    auto* progress = new (std::nothrow) AlbumProgress(manager);
    if (!progress) return E_OUTOFMEMORY;
    progress->AddRef();
    *out = progress;
    return S_OK;
}
