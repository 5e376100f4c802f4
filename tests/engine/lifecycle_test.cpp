// The manager's life cycle where it can go wrong: a failed re-initialisation, the process-wide lock,
// the process-wide references, the acquisition mutexes, the tag read and late-bound object arguments.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "component/process_state.h"
#include "engine/manager.h"
#include "idl/polt_control_test.h"
#include "platform/comptr.h"
#include "platform/threads.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "tests/engine/standin.h"
#include "tests/support/com_objects.h"

namespace {

using platform::ComPtr;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin = &StandIn::Get();
        standin->Reset();
    }
    static ComPtr<IPOLTFonolixManager3> NewManager() {
        ComPtr<IPOLTFonolixManager3> manager;
        EXPECT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
        return manager;
    }
    // The cast is valid only for this module's own managers, such as those from NewManager. The
    // pointer is borrowed and must not outlive the reference it came from.
    static CPOLTFonolixManager* Impl(const ComPtr<IPOLTFonolixManager3>& manager) {
        return static_cast<CPOLTFonolixManager*>(manager.Get());
    }
    ComPtr<IPoltControl> NewControl() {
        ComPtr<IPoltControl> control;
        control.Attach(standin->NewControl());
        return control;
    }
    StandIn* standin = nullptr;
};

// The second Initialize fails on a manager that was working, and it must not go on with the
// services of the first: no lookup service stays behind. When the service is merely not offered,
// the manager reports its own code, while a failure of CreateObject comes through unchanged.
TEST_F(LifecycleTest, AFailedReinitialisationLeavesTheManagerNotInitialised) {
    struct Case {
        const char* name;
        PoltStandInOption withheld;  // 0: none
        HRESULT failure;             // of the component's CreateObject; S_OK: none
        HRESULT expected;
    } cases[] = {
        {"no lookup service", STANDIN_OFFER_DISC_MATCHER, S_OK, POLTFonolix_POLTControlVersion},
        {"the lookup service cannot be created", PoltStandInOption(0), E_ACCESSDENIED, E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        standin->Reset();
        ComPtr<IPOLTFonolixManager3> manager = NewManager();
        ComPtr<IPoltControl> control = NewControl();
        ASSERT_EQ(manager->Initialize(control.Get()), S_OK) << c.name;
        // Set only after the first Initialize, which needs the same service and would fail too.
        if (c.withheld) standin->Test()->SetOption(c.withheld, 0);
        if (c.failure != S_OK) standin->Test()->SetFailure(STANDIN_CREATE_OBJECT, c.failure, 1);
        EXPECT_EQ(manager->Initialize(control.Get()), c.expected) << c.name;
        EXPECT_FALSE(Impl(manager)->IsInitialized()) << c.name << ": initialised without a lookup service";
        EXPECT_EQ(Impl(manager)->DiscMatcher(), nullptr) << c.name;
        // It recovers with a working component, and shuts down in balance.
        standin->Reset();
        EXPECT_EQ(manager->Initialize(control.Get()), S_OK) << c.name;
        EXPECT_TRUE(Impl(manager)->IsInitialized()) << c.name;
        EXPECT_EQ(manager->Shutdown(), S_OK);
        ComPtr<IPoltControl> gone;
        // One Shutdown has to bring the process-wide control to null. A count kept by the failed
        // Initialize would leave it in place here.
        gone.Attach(AcquireProcessControl());
        EXPECT_EQ(gone.Get(), nullptr) << c.name;
    }
}

// A control that hands every call to the stand-in's, and notes whether the process-wide state was locked
// while the module called it.
#define POLT_STUB_SLOT(n) \
    STDMETHODIMP Reserved##n() override { return E_NOTIMPL; }
// Declared on the test's stack, so its reference count can still be read once the managers are
// gone. The version query and CreateObject check the lock before they pass the call on.
class WatchingControl final : public StackObject<IPoltControl> {
public:
    explicit WatchingControl(IPoltControl* inner) : StackObject({IDispatch::iid, IPoltControl::iid}), inner_(inner) {}
    STDMETHODIMP get_Version(BSTR* version) override {
        Check();
        return inner_->get_Version(version);
    }
    STDMETHODIMP GetLastResultDisc(IPoltDisc** disc) override { return inner_->GetLastResultDisc(disc); }
    STDMETHODIMP GetLastResultDiscs(IPoltDiscs** discs) override { return inner_->GetLastResultDiscs(discs); }
    STDMETHODIMP CreateObject(LONG kind, IDispatch** object) override {
        Check();
        return inner_->CreateObject(kind, object);
    }
    // The interface's other methods need a body, or the class would be abstract. The numbers jump
    // from 16 to 19, and override makes the compiler refuse a stub without a matching method.
    POLT_STUB_SLOT(8)
    POLT_STUB_SLOT(9)
    POLT_STUB_SLOT(10)
    POLT_STUB_SLOT(11)
    POLT_STUB_SLOT(12)
    POLT_STUB_SLOT(13)
    POLT_STUB_SLOT(14)
    POLT_STUB_SLOT(15)
    POLT_STUB_SLOT(16)
    POLT_STUB_SLOT(19)
    POLT_STUB_SLOT(20)
    POLT_STUB_SLOT(21)
    POLT_STUB_SLOT(22)
    POLT_STUB_SLOT(23)
    POLT_STUB_SLOT(24)
    POLT_STUB_SLOT(25)
    POLT_STUB_SLOT(26)
    POLT_STUB_SLOT(27)
    POLT_STUB_SLOT(28)
    POLT_STUB_SLOT(29)
    POLT_STUB_SLOT(30)
    POLT_STUB_SLOT(31)
    POLT_STUB_SLOT(32)
    POLT_STUB_SLOT(33)
    POLT_STUB_SLOT(34)
    POLT_STUB_SLOT(35)
    POLT_STUB_SLOT(36)
    POLT_STUB_SLOT(37)
    POLT_STUB_SLOT(38)
    POLT_STUB_SLOT(39)
    POLT_STUB_SLOT(40)
    POLT_STUB_SLOT(41)
    POLT_STUB_SLOT(42)
    POLT_STUB_SLOT(43)
    POLT_STUB_SLOT(44)
    POLT_STUB_SLOT(45)
    POLT_STUB_SLOT(46)
    POLT_STUB_SLOT(47)
    POLT_STUB_SLOT(48)
    POLT_STUB_SLOT(49)
    POLT_STUB_SLOT(50)
    POLT_STUB_SLOT(51)
    POLT_STUB_SLOT(52)
    POLT_STUB_SLOT(53)
    POLT_STUB_SLOT(54)
    POLT_STUB_SLOT(55)
    POLT_STUB_SLOT(56)
    POLT_STUB_SLOT(57)
    POLT_STUB_SLOT(58)
    POLT_STUB_SLOT(59)
    POLT_STUB_SLOT(60)
    POLT_STUB_SLOT(61)
    POLT_STUB_SLOT(62)
    POLT_STUB_SLOT(63)
    POLT_STUB_SLOT(64)

    int callsUnderLock = 0;
    // Shows that calls were seen at all; without it, a count of 0 under the lock could mean that
    // nothing was checked.
    int calls = 0;

private:
    // The lock is tried from another thread: the calling thread may not try a mutex it could hold.
    void Check() {
        ++calls;
        // launch::async forces a new thread, since a deferred task would run on the calling one,
        // where trying a std::mutex it already holds is undefined. get waits, so the answer is
        // known before the call goes on to the inner control.
        bool free = std::async(std::launch::async, [] {
                        std::mutex& lock = GetProcessState().mutex;
                        if (!lock.try_lock()) return false;
                        // A lock kept here would make later checks count as locked and block the
                        // module at its next use.
                        lock.unlock();
                        return true;
                    }).get();
        if (!free) ++callsUnderLock;
    }
    ComPtr<IPoltControl> inner_;
};
#undef POLT_STUB_SLOT

TEST_F(LifecycleTest, TheComponentIsNeverCalledUnderTheProcessLock) {
    ComPtr<IPoltControl> real = NewControl();
    WatchingControl control(real.Get());
    {
        ComPtr<IPOLTFonolixManager3> first = NewManager(), second = NewManager();
        ASSERT_EQ(first->Initialize(&control), S_OK);   // fetches the data lists
        ASSERT_EQ(second->Initialize(&control), S_OK);  // shares them
        // The first manager has now initialised twice but shuts down once, and the balance below
        // must still hold.
        ASSERT_EQ(first->Initialize(&control), S_OK);   // again: counts once
        EXPECT_EQ(first->Shutdown(), S_OK);
        EXPECT_EQ(second->Shutdown(), S_OK);
    }
    // Each of the three Initialize calls asks for the version and creates a lookup service, 3 + 3,
    // and the data lists are created once, which makes 7.
    EXPECT_GE(control.calls, 7);  // three versions, three lookup services and locks, one data lists
    EXPECT_EQ(control.callsUnderLock, 0);
    EXPECT_EQ(control.refs.load(), 1u) << "every reference to the control was given back";
}

TEST_F(LifecycleTest, TheModulesUnloadReleasesTheProcessWideReferences) {
    const LONG listsBefore = [&] {
        LONG n = 0;
        standin->Test()->GetLiveObjects(STANDIN_OBJECT_DATA_LISTS, &n);
        return n;
    }();
    ComPtr<IPOLTFonolixManager3> manager = NewManager();
    ComPtr<IPoltControl> control = NewControl();
    ASSERT_EQ(manager->Initialize(control.Get()), S_OK);
    // Called while the manager is still initialised, so its later Shutdown finds the shared
    // references already gone and must still succeed.
    ReleaseProcessState();
    ComPtr<IPoltControl> held;
    held.Attach(AcquireProcessControl());
    EXPECT_EQ(held.Get(), nullptr);
    ComPtr<IPoltDataLists> lists;
    // Attached because the function hands over a reference; one that leaked would keep the live
    // count above its baseline.
    lists.Attach(AcquireProcessDataLists());
    EXPECT_EQ(lists.Get(), nullptr);
    LONG listsAfter = 0;
    standin->Test()->GetLiveObjects(STANDIN_OBJECT_DATA_LISTS, &listsAfter);
    EXPECT_EQ(listsAfter, listsBefore);
    // The manager still shuts down, and a new one starts the count afresh.
    EXPECT_EQ(manager->Shutdown(), S_OK);
    ASSERT_EQ(manager->Initialize(control.Get()), S_OK);
    lists.Attach(AcquireProcessDataLists());
    EXPECT_NE(lists.Get(), nullptr);
    lists.Reset();
    EXPECT_EQ(manager->Shutdown(), S_OK);
}

TEST_F(LifecycleTest, TheAcquisitionMutexesCloseWithTheManager) {
    HANDLE tag = nullptr;
    HANDLE fingerprint = nullptr;
    {
        ComPtr<IPOLTFonolixManager3> manager = NewManager();
        tag = Impl(manager)->TagMutex;
        fingerprint = Impl(manager)->FingerprintMutex;
        ASSERT_NE(tag, nullptr);
        ASSERT_NE(fingerprint, nullptr);
        // A wait of 0 returns at once. It shows that the handle works while the manager lives, so
        // WAIT_FAILED after the block means it was closed. It also takes the mutex, hence the
        // release.
        EXPECT_EQ(WaitForSingleObject(tag, 0), WAIT_OBJECT_0);
        ReleaseMutex(tag);
    }
    EXPECT_EQ(WaitForSingleObject(tag, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(fingerprint, 0), WAIT_FAILED);
}

TEST_F(LifecycleTest, AFailedTagReadLeavesNoTag) {
    ComPtr<IPOLTFonolixManager3> manager = NewManager();
    // A non-null marker that shows whether the method clears its output on failure. It is a raw
    // pointer because a ComPtr would try to release the marker.
    IPoltTag* tag = reinterpret_cast<IPoltTag*>(static_cast<uintptr_t>(0x1));
    BSTR missing = SysAllocString(u"/nonexistent/folder/missing.mp3");
    EXPECT_TRUE(FAILED(manager->GetTagInternal(missing, &tag)));
    SysFreeString(missing);
    EXPECT_EQ(tag, nullptr);
}

// A late-bound object argument that does not answer the declared interface: a type mismatch of that
// argument, in the manager as in the records and lists.
TEST_F(LifecycleTest, AWrongObjectArgumentIsATypeMismatchOfThatArgument) {
    StackObject<IDispatch> stranger({IDispatch::iid});
    ComPtr<IPOLTFonolixManager3> manager = NewManager();
    CPoltFileInfo* rawInfo = nullptr;
    ASSERT_EQ(CPoltFileInfo::Create(&rawInfo), S_OK);
    ComPtr<IPoltFileInfo> info;
    info.Attach(rawInfo);
    CPoltFileInfoList* rawList = nullptr;
    ASSERT_EQ(CPoltFileInfoList::Create(&rawList), S_OK);
    ComPtr<IPoltFileInfoList> list;
    list.Attach(rawList);

    struct Case {
        const char* name;
        IDispatch* target;
        DISPID id;
        WORD flags;
        std::vector<VARTYPE> declared;  // the member's arguments in declared order
        UINT object;                    // declared index of the object argument under test
    } cases[] = {
        {"manager Initialize", manager.Get(), 2, DISPATCH_METHOD, {VT_DISPATCH}, 0},
        {"manager CompareTrackToFile, its disc", manager.Get(), 7, DISPATCH_METHOD,
         {VT_BSTR, VT_DISPATCH, VT_DISPATCH, VT_I4}, 2},
        {"record Tag put", info.Get(), 5, DISPATCH_PROPERTYPUT, {VT_DISPATCH}, 0},
        {"list AddFileInfo", list.Get(), 2, DISPATCH_METHOD, {VT_DISPATCH}, 0},
        {"list AddFileInfoFields, its tag", list.Get(), 4, DISPATCH_METHOD,
         {VT_BSTR, VT_DISPATCH, VT_I4, VT_I4, VT_DISPATCH, VT_DISPATCH, VT_I4}, 4},
    };
    for (const Case& c : cases) {
        const UINT count = static_cast<UINT>(c.declared.size());
        // Arguments arrive last first; every other one is a null text or object, or 0.
        std::vector<VARIANT> args(count);
        for (UINT i = 0; i < count; ++i) {
            // Declared index i lands at count - 1 - i. The disc of CompareTrackToFile, index 2 of
            // 4, sits in args[1], so argErr must be 1; the tag of AddFileInfoFields, index 4 of 7,
            // gives 2.
            VARIANT& arg = args[count - 1 - i];
            VariantInit(&arg);
            arg.vt = c.declared[i];
            if (arg.vt == VT_I4) arg.lVal = 0;
            if (arg.vt == VT_BSTR) arg.bstrVal = nullptr;
            // Borrowed without AddRef, and args is never cleared, so the stranger's count stays 1
            // unless Invoke changes it. The other objects are null, so a mismatch reported for one
            // of them would show as a wrong argErr.
            if (arg.vt == VT_DISPATCH) arg.pdispVal = i == c.object ? &stranger : nullptr;
        }
        // A property put must name its value argument DISPID_PROPERTYPUT; the method calls here
        // pass nothing by name.
        DISPID named = DISPID_PROPERTYPUT;
        const bool put = c.flags == DISPATCH_PROPERTYPUT;
        DISPPARAMS params{args.data(), put ? &named : nullptr, count, put ? 1u : 0u};
        EXCEPINFO excep = {};
        UINT argErr = 99;
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(c.target->Invoke(c.id, IID_NULL, 0, c.flags, &params, &result, &excep, &argErr), DISP_E_TYPEMISMATCH)
            << c.name;
        EXPECT_EQ(argErr, count - 1 - c.object) << c.name;
        VariantClear(&result);
    }
    EXPECT_EQ(stranger.refs.load(), 1u);
}

}  // namespace
