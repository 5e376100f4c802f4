// Enumerators of connections and connection points over snapshots.
#include <atomic>
#include <new>
#include <vector>

#include "platform/connection_point.h"

namespace {

// Enumerator over items that each hold one reference; Next hands out new references.
template <class Interface, class Item>
class SnapshotEnum final : public Interface {
public:
    // The vector copies bare pointers, so each item gets its own reference here, and the
    // destructor releases it. The objects thus stay alive even if the source list drops them.
    explicit SnapshotEnum(std::vector<Item> items) : items_(std::move(items)) {
        for (Item& i : items_) Ref(i)->AddRef();
    }
    ~SnapshotEnum() {
        for (Item& i : items_) Ref(i)->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IidOf<Interface>())) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1) + 1; }
    STDMETHODIMP_(ULONG) Release() override {
        // Tests the value this decrement produced and does not read refs_ again, so only the
        // thread that takes the count to 0 deletes the object.
        ULONG n = refs_.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }

    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
        // The fetched count may be left out only when at most one item is asked for; otherwise the
        // caller could not tell how many slots were filled.
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        while (n < count && pos_ < items_.size()) {
            out[n] = items_[pos_++];
            // This reference belongs to the caller, apart from the one the enumerator keeps.
            Ref(out[n])->AddRef();
            ++n;
        }
        if (fetched) *fetched = n;
        // With 3 items and pos_ at 2, Next(5) hands out one item and returns S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        size_t left = items_.size() - pos_;
        // Compares with what is left, which avoids adding a large count to pos_. Skipping too far
        // stops at the end.
        if (count > left) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += count;
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        pos_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Interface** out) override {
        if (!out) return E_POINTER;
        // The copy takes its own references through the constructor and starts at the same
        // position, then moves independently.
        auto* copy = new (std::nothrow) SnapshotEnum(items_);
        *out = copy;
        if (!copy) return E_OUTOFMEMORY;
        copy->pos_ = pos_;
        copy->AddRef();
        return S_OK;
    }

private:
    // These overloads let the same code handle a CONNECTDATA, whose pointer is a field, and a
    // plain connection point pointer.
    static IUnknown* Ref(const CONNECTDATA& c) { return c.pUnk; }
    static IUnknown* Ref(IConnectionPoint* p) { return p; }

    // Starts at 0, so whoever creates an enumerator must call AddRef before handing it out, as
    // Clone and MakeEnum do.
    std::atomic<ULONG> refs_{0};
    std::vector<Item> items_;
    size_t pos_ = 0;
};

template <class Interface, class Item>
HRESULT MakeEnum(const Item* items, ULONG count, Interface** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Null items are accepted with a count of 0 and give an empty enumerator.
    if (count > 0 && !items) return E_INVALIDARG;
    auto* e = new (std::nothrow) SnapshotEnum<Interface, Item>(std::vector<Item>(items, items + count));
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return S_OK;
}

}  // namespace

PLATFORM_API HRESULT CreateConnectionEnumerator(const CONNECTDATA* items, ULONG count, IEnumConnections** ppEnum) {
    return MakeEnum<IEnumConnections, CONNECTDATA>(items, count, ppEnum);
}

PLATFORM_API HRESULT CreateConnectionPointEnumerator(IConnectionPoint* const* points, ULONG count,
                                                     IEnumConnectionPoints** ppEnum) {
    return MakeEnum<IEnumConnectionPoints, IConnectionPoint*>(points, count, ppEnum);
}
