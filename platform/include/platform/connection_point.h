// A connection point for one outgoing interface, kept as a member of the object that fires the events.
// Sinks sit in a growable array of slots: Advise fills the first free slot (growing the array when none
// is free) and the cookie names that slot (cookie = slot index + 1; 0 is never a cookie); Unadvise empties
// it, so the cookies of the other sinks stay valid. The point's AddRef/Release go to its container.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com.h"

// Enumerators over snapshots; each item gets a reference, released when the enumerator goes.
PLATFORM_API HRESULT CreateConnectionEnumerator(const CONNECTDATA* items, ULONG count, IEnumConnections** ppEnum);
PLATFORM_API HRESULT CreateConnectionPointEnumerator(IConnectionPoint* const* points, ULONG count,
                                                     IEnumConnectionPoints** ppEnum);

namespace platform {

class ConnectionPoint final : public IConnectionPoint {
public:
    // container: the owning object (not owned here); iid: the outgoing interface a sink must answer.
    // alsoAccepted: an interface taken instead when the sink does not answer iid (for a dispatch
    // interface, IDispatch: events arrive through Invoke either way); none by default.
    ConnectionPoint(IConnectionPointContainer* container, const IID& iid, const IID* alsoAccepted = nullptr)
        : container_(container), iid_(iid), alsoAccepted_(alsoAccepted ? *alsoAccepted : iid) {}
    ~ConnectionPoint() { UnadviseAll(); }
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IidOf<IUnknown>()) || IsEqualIID(riid, IidOf<IConnectionPoint>())) {
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return container_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return container_->Release(); }

    STDMETHODIMP GetConnectionInterface(IID* pIID) override {
        if (!pIID) return E_POINTER;
        *pIID = iid_;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
        if (!ppCPC) return E_POINTER;
        *ppCPC = container_;
        container_->AddRef();
        return S_OK;
    }
    // The sink is asked for the outgoing interface, then for the one also accepted
    // (CONNECT_E_CANNOTCONNECT when it answers neither); the slot keeps that reference.
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
        if (pdwCookie) *pdwCookie = 0;
        if (!pUnkSink || !pdwCookie) return E_POINTER;
        IUnknown* sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(iid_, reinterpret_cast<void**>(&sink))) || !sink) {
            sink = nullptr;
            if (IsEqualIID(alsoAccepted_, iid_) ||
                FAILED(pUnkSink->QueryInterface(alsoAccepted_, reinterpret_cast<void**>(&sink))) || !sink)
                return CONNECT_E_CANNOTCONNECT;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        size_t slot = 0;
        while (slot < sinks_.size() && sinks_[slot]) ++slot;
        if (slot == sinks_.size()) {
            if (sinks_.size() >= 0xFFFFFFFEu) {
                sink->Release();
                return CONNECT_E_ADVISELIMIT;
            }
            sinks_.resize(sinks_.empty() ? 4 : sinks_.size() * 2, nullptr);
        }
        sinks_[slot] = sink;
        *pdwCookie = static_cast<DWORD>(slot + 1);
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD dwCookie) override {
        IUnknown* sink = nullptr;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (dwCookie == 0 || dwCookie > sinks_.size() || !sinks_[dwCookie - 1]) return CONNECT_E_NOCONNECTION;
            sink = sinks_[dwCookie - 1];
            sinks_[dwCookie - 1] = nullptr;
        }
        sink->Release();  // outside the lock: a sink's release may call back into us
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override {
        if (!ppEnum) return E_POINTER;
        std::vector<CONNECTDATA> items;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            for (size_t i = 0; i < sinks_.size(); ++i)
                if (sinks_[i]) items.push_back(CONNECTDATA{sinks_[i], static_cast<DWORD>(i + 1)});
            // The enumerator takes its references before the lock is left.
            return CreateConnectionEnumerator(items.data(), static_cast<ULONG>(items.size()), ppEnum);
        }
    }

    // For firing: the number of slots (empty ones included), and the sink of one slot with a reference
    // added (null for an empty slot or an index past the array). The sink is the pointer the outgoing
    // interface's QueryInterface gave; for a dispatch interface it is an IDispatch.
    size_t SlotCount() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return sinks_.size();
    }
    IUnknown* SinkAt(size_t slot) const {
        std::lock_guard<std::mutex> guard(mutex_);
        if (slot >= sinks_.size() || !sinks_[slot]) return nullptr;
        sinks_[slot]->AddRef();
        return sinks_[slot];
    }
    IDispatch* DispatchSinkAt(size_t slot) const { return static_cast<IDispatch*>(SinkAt(slot)); }
    const IID& Iid() const { return iid_; }
    // Releases every sink (the owner calls it when it is destroyed or shut down).
    void UnadviseAll() {
        std::vector<IUnknown*> old;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            old.swap(sinks_);
        }
        for (IUnknown* sink : old)
            if (sink) sink->Release();
    }

private:
    IConnectionPointContainer* container_;
    IID iid_;
    IID alsoAccepted_;  // iid_ itself when nothing else is accepted
    mutable std::mutex mutex_;
    std::vector<IUnknown*> sinks_;
};

// IConnectionPointContainer::FindConnectionPoint for a container with one point.
inline HRESULT FindSingleConnectionPoint(ConnectionPoint& point, REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP) return E_POINTER;
    *ppCP = nullptr;
    if (!IsEqualIID(riid, point.Iid())) return CONNECT_E_NOCONNECTION;
    *ppCP = &point;
    point.AddRef();
    return S_OK;
}

// IConnectionPointContainer::EnumConnectionPoints for a container with one point.
inline HRESULT EnumSingleConnectionPoint(ConnectionPoint& point, IEnumConnectionPoints** ppEnum) {
    if (!ppEnum) return E_POINTER;
    IConnectionPoint* points[1] = {&point};
    return CreateConnectionPointEnumerator(points, 1, ppEnum);
}

}  // namespace platform
