/*
 * Adapts the manager to IAlbumProgressSink: each progress call becomes an AlbumIDStatusUpdate
 * event, and the host's answer goes back as the return value.
 */
#include "engine/jobs/album_progress.h"

#include "engine/events.h"
#include "engine/manager.h"
#include "platform/comptr.h"
#include "platform/object_base.h"

namespace {

class AlbumProgress final : public IAlbumProgressSink, public platform::ComObjectRoot<platform::AtomicRefCount> {
public:
    explicit AlbumProgress(CPOLTFonolixManager* manager) : manager_(manager) {}

    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IAlbumProgressSink>(this, riid, ppv);
    }
    // `abort` starts at 0, so a host that leaves it alone does not stop the work. True asks the
    // caller to stop, either because the host said so or because the manager's own test does.
    bool AlbumStatusUpdate(LONG status, const OLECHAR* filename, LONG current, LONG total) override {
        LONG abort = 0;
        manager_->Events().Fire_AlbumIDStatusUpdate(status, filename, current, total, &abort);
        return manager_->ShouldAbort(abort);
    }

private:
    // A counted reference, so the manager outlives each progress object that may still fire
    // through it.
    platform::ComPtr<CPOLTFonolixManager> manager_;
};

}  // namespace

HRESULT CreateAlbumProgress(CPOLTFonolixManager* manager, IAlbumProgressSink** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!manager) return E_INVALIDARG;
    AlbumProgress* progress = nullptr;
    // An object of the engine's own use: it holds the manager, which holds the module lock.
    HRESULT hr = platform::CreateComObject(&progress, nullptr, manager);
    if (SUCCEEDED(hr)) *out = progress;
    return hr;
}
