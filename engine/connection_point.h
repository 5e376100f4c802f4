// The manager's connection point: a growable array of sink slots with stable cookies. Advise takes the
// first free slot (growing the array when none is free) and names it by the cookie; Unadvise empties
// the slot. Lives inside the manager: its reference count is the manager's.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com.h"

class EventConnectionPoint final : public IConnectionPoint {
public:
    EventConnectionPoint(IConnectionPointContainer* container, REFIID eventIid);
    ~EventConnectionPoint();
    EventConnectionPoint(const EventConnectionPoint&) = delete;
    EventConnectionPoint& operator=(const EventConnectionPoint&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetConnectionInterface)(IID* pIID) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHOD(Unadvise)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override;

    // Number of slots, empty ones included.
    ULONG SlotCount();
    // The sink in `slot` with a reference added; null for an empty slot or one past the array.
    IDispatch* SinkAt(ULONG slot);
    void UnadviseAll();

private:
    IConnectionPointContainer* container_;
    IID eventIid_;
    std::mutex lock_;
    std::vector<IDispatch*> sinks_;
};

// An enumerator over the one connection point of a container.
HRESULT CreateSinglePointEnumerator(IConnectionPoint* point, IEnumConnectionPoints** out);
