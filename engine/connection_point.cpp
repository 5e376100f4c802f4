/*
 * Keeps the event sinks that clients register and hands them out, with a reference each, to code
 * that fires events or lists connections. A sink lives in a numbered slot and its cookie is the
 * slot index plus one. One lock guards the slots; sinks being removed are released after it is
 * left, because Release can run client code that calls back in. The enumerators are separate
 * counted objects that begin at zero and get their first reference from the function that creates
 * them.
 */
#include "engine/connection_point.h"

#include <atomic>
#include <new>

namespace {

// Snapshot enumerator of CONNECTDATA records; holds a reference to every sink it lists.
class ConnectionEnumerator final : public IEnumConnections {
public:
    // Takes over the references already held by the records; the destructor gives them back.
    explicit ConnectionEnumerator(std::vector<CONNECTDATA> items) : items_(std::move(items)) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IEnumConnections::iid)) {
            *ppv = static_cast<IEnumConnections*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        // The result is kept in a local because the object may be gone after the delete.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(Next)(ULONG count, CONNECTDATA* out, ULONG* fetched) override {
        // COM lets the caller leave out the fetched count only when asking for a single item.
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && pos_ < items_.size(); ++n, ++pos_) {
            out[n] = items_[pos_];
            // The caller owns this extra reference and must release it, whatever happens to the
            // enumerator.
            out[n].pUnk->AddRef();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count) override {
        pos_ += count;
        // Stops at the end: with three items and position 2, Skip(5) sets the position to 3 and
        // answers S_FALSE.
        if (pos_ > items_.size()) {
            pos_ = items_.size();
            return S_FALSE;
        }
        return S_OK;
    }
    STDMETHOD(Reset)() override {
        pos_ = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumConnections** out) override {
        if (!out) return E_POINTER;
        // The copy's destructor will release every sink once more, so its references are taken up
        // front and returned if the allocation fails.
        for (auto& item : items_) item.pUnk->AddRef();
        auto* copy = new (std::nothrow) ConnectionEnumerator(items_);
        if (!copy) {
            for (auto& item : items_) item.pUnk->Release();
            return E_OUTOFMEMORY;
        }
        copy->pos_ = pos_;
        copy->AddRef();
        *out = copy;
        return S_OK;
    }

private:
    ~ConnectionEnumerator() {
        for (auto& item : items_) item.pUnk->Release();
    }
    std::atomic<ULONG> refs_{0};
    std::vector<CONNECTDATA> items_;
    size_t pos_ = 0;
};

// Enumerates exactly one connection point: position 0 means it is still to come, 1 that it was
// handed out or skipped.
class PointEnumerator final : public IEnumConnectionPoints {
public:
    explicit PointEnumerator(IConnectionPoint* point) : point_(point) { point_->AddRef(); }
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IEnumConnectionPoints::iid)) {
            *ppv = static_cast<IEnumConnectionPoints*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs_; }
    STDMETHOD_(ULONG, Release)() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    STDMETHOD(Next)(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        // Next(2) from the start delivers the one point, reports 1 fetched and answers S_FALSE.
        if (count > 0 && pos_ == 0) {
            out[n++] = point_;
            point_->AddRef();
            pos_ = 1;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count) override {
        if (count == 0) return S_OK;
        bool had = pos_ == 0;
        pos_ = 1;
        // From the start, Skip(1) succeeds and Skip(2) answers S_FALSE; both leave nothing to
        // fetch.
        return had && count == 1 ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override {
        pos_ = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        // The constructor takes the copy's own reference to the point, so a failed allocation
        // leaves nothing to undo.
        auto* copy = new (std::nothrow) PointEnumerator(point_);
        if (!copy) return E_OUTOFMEMORY;
        copy->pos_ = pos_;
        copy->AddRef();
        *out = copy;
        return S_OK;
    }

private:
    ~PointEnumerator() { point_->Release(); }
    std::atomic<ULONG> refs_{0};
    IConnectionPoint* point_;
    size_t pos_ = 0;
};

}  // namespace

// The point must not be null, as the enumerator adds a reference to it at once.
HRESULT CreateSinglePointEnumerator(IConnectionPoint* point, IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    auto* e = new (std::nothrow) PointEnumerator(point);
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return S_OK;
}

EventConnectionPoint::EventConnectionPoint(IConnectionPointContainer* container, REFIID eventIid)
    : container_(container), eventIid_(eventIid) {}

EventConnectionPoint::~EventConnectionPoint() { UnadviseAll(); }

STDMETHODIMP EventConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IConnectionPoint::iid)) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The point has no count of its own: a reference to it is a reference to the container, so a
// client holding only the point keeps the container alive.
STDMETHODIMP_(ULONG) EventConnectionPoint::AddRef() { return container_->AddRef(); }
STDMETHODIMP_(ULONG) EventConnectionPoint::Release() { return container_->Release(); }

STDMETHODIMP EventConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (!pIID) return E_POINTER;
    *pIID = eventIid_;
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC) return E_POINTER;
    container_->AddRef();
    *ppCPC = container_;
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    // Events are delivered through Invoke: a sink answers the event interface or plain IDispatch.
    IDispatch* sink = nullptr;
    // The returned pointer is used as an IDispatch, so the event interface must derive from it.
    // The query is made before the lock is taken, since it runs the sink's code.
    if (FAILED(pUnkSink->QueryInterface(eventIid_, reinterpret_cast<void**>(&sink))) || !sink) {
        sink = nullptr;
        if (FAILED(pUnkSink->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&sink))) || !sink)
            return CONNECT_E_CANNOTCONNECT;
    }
    std::lock_guard<std::mutex> guard(lock_);
    // The first free slot is reused. With sinks in slots 0 and 2 the next one goes to slot 1 and
    // gets cookie 2, so a cookie identifies its sink only until Unadvise.
    size_t slot = 0;
    while (slot < sinks_.size() && sinks_[slot]) ++slot;
    if (slot == sinks_.size()) sinks_.push_back(nullptr);
    // The slot keeps the reference that QueryInterface returned, so none is added here.
    sinks_[slot] = sink;
    *pdwCookie = static_cast<DWORD>(slot + 1);
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::Unadvise(DWORD dwCookie) {
    IDispatch* sink = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Zero is never issued as a cookie, and a second Unadvise with the same cookie finds the
        // slot empty.
        if (dwCookie == 0 || dwCookie > sinks_.size() || !sinks_[dwCookie - 1]) return CONNECT_E_NOCONNECTION;
        sink = sinks_[dwCookie - 1];
        // The slot is emptied rather than erased, since erasing would shift later sinks and break
        // their cookies.
        sinks_[dwCookie - 1] = nullptr;
    }
    sink->Release();
    return S_OK;
}

STDMETHODIMP EventConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    std::vector<CONNECTDATA> items;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t i = 0; i < sinks_.size(); ++i) {
            if (!sinks_[i]) continue;
            // Taken under the lock, so an Unadvise on another thread cannot drop the last
            // reference before the list has its own.
            sinks_[i]->AddRef();
            items.push_back(CONNECTDATA{sinks_[i], static_cast<DWORD>(i + 1)});
        }
    }
    auto* e = new (std::nothrow) ConnectionEnumerator(std::move(items));
    if (!e) {
        for (auto& item : items) item.pUnk->Release();
        return E_OUTOFMEMORY;
    }
    e->AddRef();
    *ppEnum = e;
    return S_OK;
}

// Counts empty slots too, so it is the upper bound for a walk with SinkAt and not the number of
// connected sinks.
ULONG EventConnectionPoint::SlotCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<ULONG>(sinks_.size());
}

// Returns null for an empty slot or one past the end, so a walk stays valid if sinks leave
// meanwhile. The caller must release a sink it gets.
IDispatch* EventConnectionPoint::SinkAt(ULONG slot) {
    std::lock_guard<std::mutex> guard(lock_);
    if (slot >= sinks_.size() || !sinks_[slot]) return nullptr;
    sinks_[slot]->AddRef();
    return sinks_[slot];
}

void EventConnectionPoint::UnadviseAll() {
    std::vector<IDispatch*> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The swap empties the slot list in one step: earlier cookies stop matching, and numbering
        // starts again at 1.
        dropped.swap(sinks_);
    }
    for (IDispatch* sink : dropped)
        if (sink) sink->Release();
}
