#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/class_factory.h"
#include "platform/comptr.h"
#include "platform/module_lock.h"
#include "platform/object_base.h"
#include "tests/support/com_objects.h"

namespace {

struct IFoo : IUnknown {
    POLT_INTERFACE_ID(0x0F000001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    STDMETHOD_(LONG, Value)() = 0;
};
struct IFoo2 : IFoo {
    POLT_INTERFACE_ID(0x0F000002, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
};
struct IBar : IUnknown {
    POLT_INTERFACE_ID(0x0F000003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);
    STDMETHOD_(LONG, Other)() = 0;
};

std::atomic<int> g_live{0};
HRESULT g_final_construct = S_OK;

template <class Count>
class Object : public IFoo2, public IBar, public platform::ComObjectRoot<Count> {
public:
    Object() { ++g_live; }
    ~Object() override { --g_live; }
    POLT_COM_OBJECT_IUNKNOWN()
    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override {
        return platform::QueryInterfaceFor<IFoo2, IFoo, IBar>(this, riid, ppv);
    }
    HRESULT FinalConstruct() { return g_final_construct; }
    STDMETHODIMP_(LONG) Value() override { return 1; }
    STDMETHODIMP_(LONG) Other() override { return 2; }
};
using Plain = Object<platform::PlainRefCount>;
using Atomic = Object<platform::AtomicRefCount>;

class ClassFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_live = 0;
        g_final_construct = S_OK;
    }
    void TearDown() override {
        EXPECT_EQ(g_live.load(), 0);
        EXPECT_EQ(lock_.Count(), 0);
    }
    template <class T, platform::Aggregation A>
    platform::ComPtr<IClassFactory> Factory() {
        platform::ComPtr<IClassFactory> f;
        EXPECT_EQ((platform::CreateClassFactory<T, A>(&lock_, &f)), S_OK);
        return f;
    }
    platform::ModuleLockCount lock_;
};

TEST_F(ClassFactoryTest, CreatesWithoutOuterAndHoldsAModuleLock) {
    auto factory = Factory<Plain, platform::Aggregation::Refused>();
    platform::ComPtr<IBar> bar;
    ASSERT_EQ(factory->CreateInstance(nullptr, IidOf<IBar>(), reinterpret_cast<void**>(&bar)), S_OK);
    EXPECT_EQ(bar->Other(), 2);
    EXPECT_EQ(lock_.Count(), 1);
    // Every listed interface, and IUnknown through the first, from one object.
    platform::ComPtr<IFoo> foo;
    ASSERT_EQ(bar.QueryInterface(&foo), S_OK);
    platform::ComPtr<IUnknown> a, b;
    ASSERT_EQ(foo.QueryInterface(&a), S_OK);
    ASSERT_EQ(bar.QueryInterface(&b), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_TRUE(platform::IsSameComObject(foo.Get(), bar.Get()));
    foo.Reset();
    bar.Reset();
    a.Reset();
    b.Reset();
    EXPECT_EQ(g_live.load(), 0);
    EXPECT_EQ(lock_.Count(), 0);
}

TEST_F(ClassFactoryTest, AggregationRules) {
    testutil::CountingObject outer;
    struct Case {
        bool allowed;
        bool withOuter;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {false, true, &IID_IUnknown, CLASS_E_NOAGGREGATION},
        {false, true, &IidOf<IFoo>(), CLASS_E_NOAGGREGATION},
        {true, true, &IidOf<IFoo>(), CLASS_E_NOAGGREGATION},  // an outer object must ask for IUnknown
        {true, true, &IID_IUnknown, S_OK},
        {true, false, &IidOf<IFoo>(), S_OK},
        {false, false, &IID_IDispatch, E_NOINTERFACE},  // the object made is destroyed again
        {true, false, &IID_IDispatch, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        auto factory = c.allowed ? Factory<Plain, platform::Aggregation::Allowed>()
                                 : Factory<Plain, platform::Aggregation::Refused>();
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->CreateInstance(c.withOuter ? &outer : nullptr, *c.iid, &out), c.expected);
        if (FAILED(c.expected)) {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(g_live.load(), 0);
        } else {
            static_cast<IUnknown*>(out)->Release();
        }
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    }
}

TEST_F(ClassFactoryTest, AggregatedObjectDelegatesToItsOuter) {
    testutil::CountingObject outer;
    auto factory = Factory<Atomic, platform::Aggregation::Allowed>();
    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(lock_.Count(), 1);
    EXPECT_EQ(outer.refs, 1u);  // the inner unknown holds no reference to its outer
    IFoo* foo = nullptr;
    ASSERT_EQ(inner->QueryInterface(IidOf<IFoo>(), reinterpret_cast<void**>(&foo)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the reference went to the outer object
    EXPECT_EQ(foo->Value(), 1);
    IUnknown* identity = nullptr;
    ASSERT_EQ(foo->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(static_cast<IDispatch*>(&outer)));  // the outer's identity
    identity->Release();
    IUnknown* innerAgain = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerAgain)), S_OK);
    EXPECT_EQ(innerAgain, inner);
    innerAgain->Release();
    foo->Release();
    EXPECT_EQ(outer.refs, 1u);
    EXPECT_EQ(g_live.load(), 1);
    inner->Release();
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(ClassFactoryTest, FailedFinalConstructDestroysTheObject) {
    g_final_construct = E_OUTOFMEMORY;
    auto factory = Factory<Plain, platform::Aggregation::Allowed>();
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IidOf<IFoo>(), &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    testutil::CountingObject outer;
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ClassFactoryTest, ServerLocksCount) {
    auto factory = Factory<Plain, platform::Aggregation::Refused>();
    factory->LockServer(TRUE);
    factory->LockServer(TRUE);
    EXPECT_EQ(lock_.Count(), 2);
    factory->LockServer(FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(lock_.Count(), 0);
    platform::ComPtr<IUnknown> unk;
    ASSERT_EQ(factory.QueryInterface(&unk), S_OK);
    platform::ComPtr<IFoo> wrong;
    EXPECT_EQ(factory.QueryInterface(&wrong), E_NOINTERFACE);
}

TEST_F(ClassFactoryTest, AtomicCountAcrossThreads) {
    Atomic* obj = nullptr;
    ASSERT_EQ(platform::CreateComObject(&obj, &lock_), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([obj] {
            for (int i = 0; i < 10000; ++i) {
                static_cast<IFoo*>(obj)->AddRef();
                static_cast<IBar*>(obj)->Release();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(obj->RefCount(), 1u);
    EXPECT_EQ(g_live.load(), 1);
    static_cast<IFoo*>(obj)->Release();
}

TEST_F(ClassFactoryTest, ComPtrCopiesMovesAndOutParameters) {
    testutil::CountingObject obj;
    {
        platform::ComPtr<IDispatch> a(&obj);
        platform::ComPtr<IDispatch> b;
        b = a;
        EXPECT_EQ(obj.refs, 3u);
        platform::ComPtr<IDispatch> c;
        c = std::move(b);  // moves the reference, nothing released or added
        EXPECT_EQ(b.Get(), nullptr);
        EXPECT_EQ(c.Get(), &obj);
        EXPECT_EQ(obj.refs, 3u);
        platform::ComPtr<IDispatch>& same = c;
        c = std::move(same);
        EXPECT_EQ(c.Get(), &obj);
        c = same;
        EXPECT_EQ(obj.refs, 3u);
        IDispatch* raw = c.Detach();
        EXPECT_EQ(obj.refs, 3u);
        c.Attach(raw);
        platform::ComPtr<IUnknown> unk;
        ASSERT_EQ(a.As(unk), S_OK);
        EXPECT_EQ(obj.refs, 4u);
        ASSERT_EQ(a.QueryInterface(unk.ReleaseAndGetAddressOf()), S_OK);  // the old reference is released first
        EXPECT_EQ(obj.refs, 4u);
    }
    EXPECT_EQ(obj.refs, 1u);
}

}  // namespace
