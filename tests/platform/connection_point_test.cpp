/*
 * Drives one connection point through its whole contract: sinks subscribe with Advise, receive a
 * cookie, and leave through Unadvise, UnadviseAll or the end of the container. The fake sink
 * counts its references and calls, so a test can read from outside what the point holds. The
 * fixture creates the container with one reference and gives it back in TearDown. Sinks are locals
 * of the test body, so their connections have to be gone before that body returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/comptr.h"
#include "platform/connection_point.h"
#include "platform/object_base.h"

namespace {

constexpr IID kEvents = MakeGuid(0xE0E0E0E0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);

// A sink answering the event interface (a dispatch interface) or, when deaf, only IUnknown.
class Sink : public IDispatch {
public:
    explicit Sink(bool deaf = false) : deaf_(deaf) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // The event interface is answered with the plain IDispatch pointer, since events arrive
        // through Invoke alone.
        if (IsEqualIID(riid, IID_IUnknown) || (!deaf_ && (IsEqualIID(riid, kEvents) || IsEqualIID(riid, IID_IDispatch)))) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Never deletes, because sinks live on the stack; the count is there to be read by the tests.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        ++calls;
        return S_OK;
    }
    // Starts at 1 for the test's own hold, so 2 means one connection holds the sink and 1 means
    // none does.
    ULONG refs = 1;
    int calls = 0;

private:
    bool deaf_;
};

class Source final : public IConnectionPointContainer, public platform::ComObjectRoot<platform::PlainRefCount> {
public:
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IConnectionPointContainer>(this, riid, ppv);
    }
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        return platform::EnumSingleConnectionPoint(point, ppEnum);
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        return platform::FindSingleConnectionPoint(point, riid, ppCP);
    }
    // Fires to every slot in order, as event firing does.
    void Fire() {
        // The count is taken once, so a slot appended by a sink during the loop is not reached in
        // this round.
        size_t n = point.SlotCount();
        for (size_t i = 0; i < n; ++i) {
            // An empty slot yields null and is skipped. A filled one yields a counted reference,
            // which the loop must release or the sink's count would stay too high.
            if (IDispatch* sink = point.DispatchSinkAt(i)) {
                sink->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
                sink->Release();
            }
        }
    }
    // A member built around its owner: the point has no lifetime of its own, and references to it
    // count on the Source.
    platform::ConnectionPoint point{this, kEvents};
};

class ConnectionPointTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(platform::CreateComObject(&source_, nullptr), S_OK); }
    void TearDown() override {
        // Null when a test has already given up the fixture's reference itself.
        if (source_) source_->Release();
    }
    platform::ComPtr<IConnectionPoint> Point() {
        platform::ComPtr<IConnectionPoint> cp;
        EXPECT_EQ(source_->FindConnectionPoint(kEvents, &cp), S_OK);
        return cp;
    }
    Source* source_ = nullptr;
};

TEST_F(ConnectionPointTest, CookiesNameStableSlots) {
    auto cp = Point();
    Sink sinks[7];
    DWORD cookies[7] = {};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(cp->Advise(&sinks[i], &cookies[i]), S_OK);
    EXPECT_EQ((std::vector<DWORD>(cookies, cookies + 5)), (std::vector<DWORD>{1, 2, 3, 4, 5}));  // grew past 4
    EXPECT_EQ(sinks[0].refs, 2u);
    ASSERT_EQ(cp->Unadvise(cookies[1]), S_OK);
    EXPECT_EQ(sinks[1].refs, 1u);
    // SinkAt takes a zero-based slot while cookies start at 1, so cookie 2 was slot 1.
    EXPECT_EQ(source_->point.SinkAt(1), nullptr);  // an empty slot, later sinks keep their cookies
    source_->Fire();
    EXPECT_EQ(sinks[1].calls, 0);
    EXPECT_EQ(sinks[4].calls, 1);
    ASSERT_EQ(cp->Advise(&sinks[5], &cookies[5]), S_OK);
    EXPECT_EQ(cookies[5], 2u);  // the first free slot
    // Slot 1 is filled again and all five slots are taken, so this sink is appended as slot 5 and
    // gets cookie 6.
    ASSERT_EQ(cp->Advise(&sinks[6], &cookies[6]), S_OK);
    EXPECT_EQ(cookies[6], 6u);
    struct Case {
        DWORD cookie;
        HRESULT expected;
    } unadvise[] = {{0, CONNECT_E_NOCONNECTION}, {99, CONNECT_E_NOCONNECTION}, {3, S_OK}, {3, CONNECT_E_NOCONNECTION}};
    // The rows run in order: 3 succeeds once, and its second removal fails because the slot is now
    // empty. 0 is below the first cookie and 99 is beyond the last slot.
    for (const Case& c : unadvise) EXPECT_EQ(cp->Unadvise(c.cookie), c.expected) << c.cookie;
    source_->point.UnadviseAll();
    for (const Sink& s : sinks) EXPECT_EQ(s.refs, 1u);
}

TEST_F(ConnectionPointTest, AdviseRefusals) {
    auto cp = Point();
    Sink deaf(true);
    // Starts nonzero so that the check below proves a refused Advise clears it.
    DWORD cookie = 77;
    EXPECT_EQ(cp->Advise(&deaf, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(deaf.refs, 1u);
    EXPECT_EQ(cp->Advise(nullptr, &cookie), E_POINTER);
    Sink sink;
    // Without a place for the cookie the caller could never unadvise, so the sink must not be
    // kept.
    EXPECT_EQ(cp->Advise(&sink, nullptr), E_POINTER);
    EXPECT_EQ(sink.refs, 1u);
}

TEST_F(ConnectionPointTest, EnumeratorsAndContainer) {
    auto cp = Point();
    Sink a, b;
    DWORD ca, cb;
    cp->Advise(&a, &ca);
    cp->Advise(&b, &cb);
    // Leaves an empty slot in front of b, which the enumerator has to skip.
    cp->Unadvise(ca);
    platform::ComPtr<IEnumConnections> e;
    ASSERT_EQ(cp->EnumConnections(&e), S_OK);
    CONNECTDATA items[4];
    ULONG fetched = 0;
    // Four were asked for and one exists, hence S_FALSE together with a fetched count of 1.
    EXPECT_EQ(e->Next(4, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(items[0].dwCookie, cb);
    EXPECT_EQ(items[0].pUnk, static_cast<IUnknown*>(&b));
    items[0].pUnk->Release();
    // The item's reference and the enumerator both go before the count is read, as either could
    // keep b's count above 2.
    e.Reset();
    EXPECT_EQ(b.refs, 2u);  // only the connection's own reference is left

    IID iid{};
    ASSERT_EQ(cp->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(IsEqualIID(iid, kEvents));
    platform::ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(cp->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back.Get(), static_cast<IConnectionPointContainer*>(source_));
    platform::ComPtr<IConnectionPoint> none;
    // The lookup compares with the point's own interface id; that the sinks also answer IDispatch
    // does not matter.
    EXPECT_EQ(source_->FindConnectionPoint(IID_IDispatch, &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none.Get(), nullptr);
    platform::ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(source_->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* got[2] = {};
    EXPECT_EQ(points->Next(2, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(got[0], cp.Get());
    got[0]->Release();
    cp->Unadvise(cb);  // the sinks live on this stack frame
}

TEST_F(ConnectionPointTest, PointLivesAsLongAsItsContainer) {
    IConnectionPoint* cp = nullptr;
    ASSERT_EQ(source_->FindConnectionPoint(kEvents, &cp), S_OK);
    EXPECT_EQ(source_->RefCount(), 2u);  // the point's reference is the container's
    Sink sink;
    DWORD cookie;
    cp->Advise(&sink, &cookie);
    source_->Release();
    // Keeps TearDown from releasing a second time; from here cp alone keeps the container alive.
    source_ = nullptr;
    EXPECT_EQ(sink.refs, 2u);
    cp->Release();  // the last reference: the container goes and releases its sinks
    EXPECT_EQ(sink.refs, 1u);
}

}  // namespace
