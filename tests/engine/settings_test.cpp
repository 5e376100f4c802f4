// The settings object: defaults, clamps, late binding, aggregation, and use from several threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/settings.h"
#include "platform/typeinfo.h"
#include "tests/engine/standin.h"

namespace {

// Both values are read before anything is put, so 200 and the lowest priority are what a newly
// created object holds.
TEST(Settings, DefaultsAndClamps) {
    Ref<IPoltFonolixSettings> settings;
    ASSERT_EQ(CPoltFonolixSettings::Create(&settings), S_OK);
    LONG value = 0;
    ASSERT_EQ(settings->get_LibraryIDBatchSize(&value), S_OK);
    EXPECT_EQ(value, 200);
    ASSERT_EQ(settings->get_ThreadPriority(&value), S_OK);
    EXPECT_EQ(value, FONOLIX_THREAD_PRIORITY_LOWEST);
    EXPECT_EQ(settings->get_LibraryIDBatchSize(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_ThreadPriority(nullptr), E_POINTER);

    // Batch sizes are pulled into 10..100000 and the put still returns S_OK, so a caller learns
    // the stored value by reading it back: 5 and -1 become 10, 200000 becomes 100000, 11 stays 11.
    // The two limits are in the table to catch an off-by-one.
    struct Case {
        LONG put;
        LONG stored;
    } batches[] = {{5, 10}, {10, 10}, {11, 11}, {200000, 100000}, {100000, 100000}, {-1, 10}, {0x7FFFFFFF, 100000}};
    for (const Case& c : batches) {
        EXPECT_EQ(settings->put_LibraryIDBatchSize(c.put), S_OK);
        settings->get_LibraryIDBatchSize(&value);
        EXPECT_EQ(value, c.stored) << c.put;
    }
    for (LONG priority : {9, 0, -4, 1, 6}) {
        EXPECT_EQ(settings->put_ThreadPriority(priority), S_OK);
        settings->get_ThreadPriority(&value);
        EXPECT_EQ(value, priority) << "stored unchecked";
    }
}

TEST(Settings, InterfacesAndErrorInfo) {
    Ref<IPoltFonolixSettings> settings;
    ASSERT_EQ(CPoltFonolixSettings::Create(&settings), S_OK);
    Ref<IUnknown> unk;
    // IDispatch is refused even though the settings interface itself offers GetIDsOfNames and
    // Invoke; late-bound callers have to go through that interface.
    EXPECT_EQ(settings->QueryInterface(IDispatch::iid, reinterpret_cast<void**>(&unk)), E_NOINTERFACE);
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(settings->QueryInterface(ISupportErrorInfo::iid, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPoltFonolixSettings::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPOLTFonolixManager::iid), S_FALSE);
}

TEST(Settings, LateBinding) {
    Ref<IPoltFonolixSettings> settings;
    ASSERT_EQ(CPoltFonolixSettings::Create(&settings), S_OK);
    // The odd capitals check that the name lookup ignores case.
    LPOLESTR name = const_cast<LPOLESTR>(u"librarYIDBatchSize");
    DISPID id = 0;
    ASSERT_EQ(settings->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);

    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 3;
    // Automation passes the new value of a property put as a named argument, so the argument is
    // paired with DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&arg, &named, 1, 1};
    EXPECT_EQ(settings->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(settings->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 10) << "the clamp applies to late-bound calls too";

    UINT count = 0;
    EXPECT_EQ(settings->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(settings->GetTypeInfo(0, 0, &info), S_OK);
    name = const_cast<LPOLESTR>(u"ThreadPriority");
    MEMBERID member = 0;
    EXPECT_EQ(info->GetIDsOfNames(&name, 1, &member), S_OK);
    EXPECT_EQ(member, DISPID_SETTINGS_THREADPRIORITY);
    info->Release();
}

// An outer object that aggregates the settings object.
class Outer final : public IUnknown {
public:
    // The inner object's own IUnknown, filled by CreateSettingsObject. It counts apart from refs,
    // and the test releases it by hand.
    IUnknown* inner = nullptr;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // The outer object answers IUnknown itself to keep one identity for the pair; other
        // interfaces come from the inner object.
        if (IsEqualIID(riid, IUnknown::iid)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Nothing is deleted at zero because the test keeps the outer object on the stack.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    std::atomic<ULONG> refs{1};
};

TEST(Settings, Aggregation) {
    StandIn::Get();
    Outer outer;
    ASSERT_EQ(CreateSettingsObject(&outer, IUnknown::iid, reinterpret_cast<void**>(&outer.inner)), S_OK);
    IPoltFonolixSettings* settings = nullptr;
    ASSERT_EQ(outer.QueryInterface(IPoltFonolixSettings::iid, reinterpret_cast<void**>(&settings)), S_OK);
    EXPECT_EQ(outer.refs.load(), 2u) << "the inner object's interfaces count on the outer object";
    IUnknown* identity = nullptr;
    settings->QueryInterface(IUnknown::iid, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, &outer);
    identity->Release();
    settings->Release();
    // The release through settings went to the outer count, so the creation reference is the inner
    // object's last one and this call gives 0.
    EXPECT_EQ(outer.inner->Release(), 0u);

    // A non-null start value shows that the refused call clears the pointer itself.
    IUnknown* refused = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CreateSettingsObject(&outer, IPoltFonolixSettings::iid, reinterpret_cast<void**>(&refused)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(CreateSettingsObject(nullptr, IUnknown::iid, nullptr), E_POINTER);
}

TEST(Settings, UsedFromSeveralThreads) {
    Ref<IPoltFonolixSettings> settings;
    ASSERT_EQ(CPoltFonolixSettings::Create(&settings), S_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it; settings can be captured by reference since the
        // threads are joined before it goes out of scope.
        threads.emplace_back([&settings, t] {
            for (int i = 0; i < 1000; ++i) {
                settings->AddRef();
                settings->put_LibraryIDBatchSize(t * 1000 + i);
                LONG value = 0;
                settings->get_LibraryIDBatchSize(&value);
                // Another thread may have put its value in between, so only the lower limit can be
                // checked. Thread 0 puts 0 to 9 first, which must be stored as 10.
                EXPECT_GE(value, 10);
                settings->Release();
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace
