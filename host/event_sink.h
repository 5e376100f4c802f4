// The host's sink for the manager's events: progress from the status events, Abort answered once the
// user pressed Ctrl-C, fingerprints of audio the module does not read itself handed over on request,
// and LibraryID's finished lists collected.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/progress.h"
#include "idl/fileinfolist.h"
#include "idl/manager.h"
#include "platform/comptr.h"

namespace host {

// Set by the SIGINT handler.
extern std::atomic<bool> g_interrupted;
void InstallInterruptHandler();

class EventSink final : public IDispatch {
public:
    EventSink(Progress* progress, IPoltFonolixFingerprinter2* fingerprinter)
        : progress_(progress), fingerprinter_(fingerprinter) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the caller's stack
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

    // Why the host could not fingerprint a file it was asked for (empty: no failure).
    std::string FingerprintFailure(const std::string& file);

    // LibraryID: waits until LibraryIDComplete arrived or Ctrl-C was pressed; true when complete.
    bool WaitForLibrary();
    std::vector<platform::ComPtr<IPoltFileInfoList>> TakeLibraryLists();

private:
    platform::ComPtr<IPoltFonolixFingerprint> Fingerprint(const std::string& file);

    std::atomic<ULONG> refs_{1};
    Progress* progress_;
    IPoltFonolixFingerprinter2* fingerprinter_;
    std::mutex fingerprinting_;  // events may come from the job's and the prefetch thread
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> failures_;
    std::vector<platform::ComPtr<IPoltFileInfoList>> libraryLists_;
    bool libraryDone_ = false;
};

}  // namespace host
