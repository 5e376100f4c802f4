// The manager's frame: slots, life cycle against the stand-in, process-wide state, options rules,
// error reporting, worker threads and waits, settings as the manager reads them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "component/module_lock.h"
#include "component/process_state.h"
#include "engine/errors.h"
#include "engine/manager.h"
#include "engine/options.h"
#include "engine/settings.h"
#include "module/exports.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "results/fileinfo.h"
#include "results/fileinfolist.h"
#include "tests/engine/function_job.h"
#include "tests/engine/standin.h"
#include "tests/support/com_objects.h"
#include "tests/support/fixtures.h"
#include "tests/support/slot.h"

namespace {

// COM clients call through a fixed position in the vtable, so moving or inserting a method in the
// interface breaks them even though this project still compiles. This test pins the order.
TEST(ManagerSlots, EveryMethodIsAtItsSlot) {
    using M = IPOLTFonolixManager3;
    const std::ptrdiff_t slots[] = {
        SlotOf(&M::get_Version),           SlotOf(&M::Initialize),         SlotOf(&M::Shutdown),
        SlotOf(&M::CreateFingerprinter),   SlotOf(&M::LookupFile),         SlotOf(&M::ResolveLookup),
        SlotOf(&M::CompareTrackToFile),    SlotOf(&M::TrackID),            SlotOf(&M::AlbumID),
        SlotOf(&M::GetTagInternal),        SlotOf(&M::GetFingerprintInternal), SlotOf(&M::LibraryID),
        SlotOf(&M::LibraryIDAdd),          SlotOf(&M::LibraryIDAddFileInfo), SlotOf(&M::LibraryIDRemove),
        SlotOf(&M::LibraryIDStart),        SlotOf(&M::LibraryIDStop),      SlotOf(&M::LibraryIDClear),
        SlotOf(&M::LibraryIDStatus),       SlotOf(&M::GetFullDisc),        SlotOf(&M::GetSettings),
        SlotOf(&M::PutSettings),
    };
    // The count starts at 7 because IUnknown takes slots 0 to 2 and IDispatch takes 3 to 6. The
    // array order is the contract: get_Version is expected at 7 and the last entry, PutSettings,
    // at 7 + 21 = 28.
    for (size_t i = 0; i < sizeof(slots) / sizeof(slots[0]); ++i) EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(7 + i)) << "method " << i;

    using S = IPoltFonolixSettings;
    // On this interface each getter comes directly before its setter, again from slot 7 on.
    EXPECT_EQ(SlotOf(&S::get_ThreadPriority), 7);
    EXPECT_EQ(SlotOf(&S::put_ThreadPriority), 8);
    EXPECT_EQ(SlotOf(&S::get_LibraryIDBatchSize), 9);
    EXPECT_EQ(SlotOf(&S::put_LibraryIDBatchSize), 10);
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        standin = &StandIn::Get();
        standin->Reset();
    }
    // The returned pointer carries one reference that belongs to the caller. Tests either put it
    // in a Ref or call Release themselves.
    IPOLTFonolixManager3* NewManager() {
        IPOLTFonolixManager3* manager = nullptr;
        // EXPECT is used because gtest's ASSERT macros only work in functions returning void. If
        // creation fails, the caller goes on with whatever pointer it gets.
        EXPECT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
        return manager;
    }
    // Reaches the implementation class for checks the interface does not offer. The cast is
    // unchecked and adds no reference, so it is valid only for objects from CreateManagerObject
    // and only while the caller holds one.
    static CPOLTFonolixManager* Impl(IPOLTFonolixManager3* manager) { return static_cast<CPOLTFonolixManager*>(manager); }
    void SetVersion(const char16_t* text) {
        Bstr version(text);
        standin->Test()->SetVersion(version.s);
    }
    LONG CreateObjectCalls() {
        LONG n = 0;
        standin->Test()->GetCallCount(STANDIN_CREATE_OBJECT, &n);
        return n;
    }
    StandIn* standin = nullptr;
};

TEST_F(ManagerTest, InitializeChecksTheControlVersion) {
    struct Case {
        const char16_t* version;
        HRESULT expected;
    } cases[] = {
        {u"POLTControl 2.1.0.6", S_OK},
        {u"POLTControl 2.1.0.7", S_OK},
        {u"POLTControl 2.1.99.6", S_OK},  // the third number is not compared
        {u"POLTControl 2.2.0.0", S_OK},
        {u"POLTControl 3.0.0.0", S_OK},
        {u"POLTControl 2.1.9.5", POLTFonolix_POLTControlVersion},
        {u"POLTControl 2.0.9.9", POLTFonolix_POLTControlVersion},
        {u"POLTControl 1.9.9.9", POLTFonolix_POLTControlVersion},
        {u"POLTControl 2.1", POLTFonolix_POLTControlVersion},
        {u"", POLTFonolix_POLTControlVersion},
        {u"Something else 9.9.9.9", POLTFonolix_POLTControlVersion},
    };
    for (const Case& c : cases) {
        SetVersion(c.version);
        Ref<IPOLTFonolixManager3> manager(NewManager());
        Ref<IPoltControl> control(standin->NewControl());
        EXPECT_EQ(manager->Initialize(control), c.expected)
            << std::string(c.version, c.version + std::char_traits<char16_t>::length(c.version));
        EXPECT_EQ(Impl(manager)->IsInitialized(), c.expected == S_OK);
        // Runs after refused controls too; Shutdown on a manager that did not initialise must do
        // no harm.
        manager->Shutdown();
    }
    Ref<IPOLTFonolixManager3> manager(NewManager());
    EXPECT_EQ(manager->Initialize(nullptr), E_INVALIDARG);
    // An error from reading the version must reach the caller unchanged, not be turned into the
    // bad version code.
    standin->Test()->SetFailure(STANDIN_GET_VERSION, E_OUTOFMEMORY, 1);
    Ref<IPoltControl> control(standin->NewControl());
    EXPECT_EQ(manager->Initialize(control), E_OUTOFMEMORY);
}

TEST_F(ManagerTest, InitializeNeedsTheLookupServiceAndTheDataLists) {
    // Shows which component objects are required. Without the lookup service or the data lists
    // Initialize reports a bad control version, but without the lookup lock it succeeds and the
    // manager simply has no lock.
    struct Case {
        PoltStandInOption withheld;
        HRESULT expected;
    } cases[] = {
        {STANDIN_OFFER_DISC_MATCHER, POLTFonolix_POLTControlVersion},
        {STANDIN_OFFER_LOOKUP_LOCK, S_OK},
        {STANDIN_OFFER_DATA_LISTS, POLTFonolix_POLTControlVersion},
    };
    for (const Case& c : cases) {
        // The reset brings back the option withheld in the round before, so exactly one object is
        // missing in each round.
        standin->Reset();
        standin->Test()->SetOption(c.withheld, 0);
        Ref<IPOLTFonolixManager3> manager(NewManager());
        Ref<IPoltControl> control(standin->NewControl());
        EXPECT_EQ(manager->Initialize(control), c.expected) << c.withheld;
        if (c.withheld != STANDIN_OFFER_DISC_MATCHER) {  // without a lookup service the lock is not asked for
            EXPECT_EQ(Impl(manager)->LookupLock() != nullptr, c.withheld != STANDIN_OFFER_LOOKUP_LOCK);
        }
        manager->Shutdown();
    }
    standin->Reset();
    // A creation that fails with some other error is passed on as it is, unlike a withheld object,
    // which becomes the version error.
    standin->Test()->SetFailure(STANDIN_CREATE_OBJECT, E_ACCESSDENIED, 1);
    Ref<IPOLTFonolixManager3> manager(NewManager());
    Ref<IPoltControl> control(standin->NewControl());
    EXPECT_EQ(manager->Initialize(control), E_ACCESSDENIED);
    EXPECT_FALSE(Impl(manager)->IsInitialized());
}

LONG LiveObjects(PoltStandInObject kind) {
    LONG n = 0;
    StandIn::Get().Test()->GetLiveObjects(kind, &n);
    return n;
}

TEST_F(ManagerTest, TwoManagersShareTheProcessState) {
    // Taken before the inner block, whose Refs are all gone by the time of the final count. Keep
    // new Refs inside that block, or the comparison will count them as leaks.
    const LONG allBefore = LiveObjects(STANDIN_OBJECTS_ALL);
    {
        Ref<IPoltControl> control(standin->NewControl());
        Ref<IPOLTFonolixManager3> first(NewManager()), second(NewManager());
        ASSERT_EQ(first->Initialize(control), S_OK);
        EXPECT_EQ(CreateObjectCalls(), 3);  // lookup service, lookup lock, data lists
        ASSERT_EQ(second->Initialize(control), S_OK);
        // The second manager adds its own lookup service and its own lock, 3 + 2 = 5; a sixth call
        // would mean that the shared data lists were created again.
        EXPECT_EQ(CreateObjectCalls(), 5);  // the data lists are fetched once

        // The first Shutdown must leave the control and data lists in place, because the second
        // manager still counts as a user.
        EXPECT_EQ(first->Shutdown(), S_OK);
        {
            // The Acquire functions hand out a reference of their own, so the inner scope gives it
            // back before the second Shutdown.
            Ref<IPoltControl> still(AcquireProcessControl());
            EXPECT_EQ(still.p, control.p);
            Ref<IPoltDataLists> lists(AcquireProcessDataLists());
            EXPECT_NE(lists.p, nullptr);
        }
        EXPECT_EQ(second->Shutdown(), S_OK);
        // With the last user gone, the process state hands out null, although the test itself
        // still holds the control.
        Ref<IPoltControl> gone(AcquireProcessControl());
        EXPECT_EQ(gone.p, nullptr);
        Ref<IPoltDataLists> listsGone(AcquireProcessDataLists());
        EXPECT_EQ(listsGone.p, nullptr);
    }
    // A control left by an earlier failed Initialize may have gone too.
    EXPECT_LE(LiveObjects(STANDIN_OBJECTS_ALL), allBefore) << "every component object was released";
}

TEST_F(ManagerTest, UnpairedShutdownsDoNotReleaseWhatOthersUse) {
    Ref<IPoltControl> control(standin->NewControl());
    Ref<IPOLTFonolixManager3> active(NewManager()), idle(NewManager());
    ASSERT_EQ(active->Initialize(control), S_OK);
    // This manager was not initialised, so its Shutdown succeeds without lowering the count of
    // users. If it did lower it, the active manager would lose the shared control.
    EXPECT_EQ(idle->Shutdown(), S_OK);
    EXPECT_EQ(idle->Shutdown(), S_OK);
    {
        Ref<IPoltControl> still(AcquireProcessControl());
        EXPECT_EQ(still.p, control.p);
    }
    // Initialised twice, it still counts once: one Shutdown releases the process state.
    ASSERT_EQ(active->Initialize(control), S_OK);
    // If the second Initialize had counted again, the count would go from 2 to 1 here and the
    // control would still be handed out below.
    EXPECT_EQ(active->Shutdown(), S_OK);
    Ref<IPoltControl> gone(AcquireProcessControl());
    EXPECT_EQ(gone.p, nullptr);
}

TEST_F(ManagerTest, ARefusedControlDoesNotReplaceTheSharedOne) {
    // Both controls exist before the version changes, so only the moment of Initialize separates
    // the good one from the refused one.
    Ref<IPoltControl> good(standin->NewControl()), refused(standin->NewControl());
    Ref<IPOLTFonolixManager3> first(NewManager()), second(NewManager());
    ASSERT_EQ(first->Initialize(good), S_OK);
    SetVersion(u"POLTControl 1.0.0.0");
    // The version has to be checked before the control is published. In the other order the first
    // manager would end up sharing a control that had been refused.
    EXPECT_EQ(second->Initialize(refused), POLTFonolix_POLTControlVersion);
    Ref<IPoltControl> shared(AcquireProcessControl());
    EXPECT_EQ(shared.p, good.p);
    first->Shutdown();
}

TEST_F(ManagerTest, SecondInitializeReplacesSettingsAndQueue) {
    Ref<IPoltControl> control(standin->NewControl());
    Ref<IPOLTFonolixManager3> manager(NewManager());
    ASSERT_EQ(manager->Initialize(control), S_OK);
    Ref<IPoltFonolixSettings> mine;
    ASSERT_EQ(CPoltFonolixSettings::Create(&mine), S_OK);
    // 50 differs from the default of 200, so the check further down can tell kept settings from
    // fresh ones.
    mine->put_LibraryIDBatchSize(50);
    manager->PutSettings(mine);
    Ref<CPoltFileInfo> queued;
    CPoltFileInfo::Create(&queued);
    Impl(manager)->Library().Queue()->AddFileInfo(queued);

    // A null control changes nothing.
    EXPECT_EQ(manager->Initialize(nullptr), E_INVALIDARG);
    EXPECT_TRUE(Impl(manager)->IsInitialized());
    {
        Ref<IPoltFonolixSettings> same;
        manager->GetSettings(&same);
        EXPECT_EQ(same.p, mine.p);
    }

    ASSERT_EQ(manager->Initialize(control), S_OK);
    Ref<IPoltFonolixSettings> now;
    ASSERT_EQ(manager->GetSettings(&now), S_OK);
    // Settings put in by the host do not survive a new Initialize. The manager makes a new object
    // with the default batch size of 200, and the queued record is dropped with the old queue.
    EXPECT_NE(now.p, mine.p);
    LONG batch = 0;
    now->get_LibraryIDBatchSize(&batch);
    EXPECT_EQ(batch, 200);
    // Starts at -1 so that a get_Count that writes nothing cannot pass for an empty queue.
    LONG queueLength = -1;
    Impl(manager)->Library().Queue()->get_Count(&queueLength);
    EXPECT_EQ(queueLength, 0);

    manager->Shutdown();
    Ref<IPoltFonolixSettings> none;
    // After Shutdown the call still succeeds but gives null, so callers must check the pointer and
    // not only the result.
    EXPECT_EQ(manager->GetSettings(&none), S_OK);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_FALSE(Impl(manager)->Library().Queue());
    EXPECT_EQ(Impl(manager)->DiscMatcher(), nullptr);
}

TEST_F(ManagerTest, InterfacesAndVersion) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    Bstr version;
    ASSERT_EQ(manager->get_Version(&version), S_OK);
    EXPECT_EQ(version.str(), u"PoltFonolix 2.6.206.203");
    EXPECT_EQ(manager->get_Version(nullptr), E_POINTER);
    EXPECT_EQ(manager->GetSettings(nullptr), E_POINTER);

    // Lists for each interface whether QueryInterface answers and whether rich error information
    // is promised. Only the three manager interfaces promise it. IDispatch is refused by
    // QueryInterface even though its methods can be called through the manager's own interfaces.
    struct Case {
        const IID* iid;
        bool answered;
        HRESULT errorInfo;
    } cases[] = {
        {&IPOLTFonolixManager::iid, true, S_OK},  {&IPOLTFonolixManager2::iid, true, S_OK},
        {&IPOLTFonolixManager3::iid, true, S_OK}, {&ISupportErrorInfo::iid, true, S_FALSE},
        {&IConnectionPointContainer::iid, true, S_FALSE}, {&IDispatch::iid, false, S_FALSE},
        {&IPoltFonolixSettings::iid, false, S_FALSE},
    };
    Ref<ISupportErrorInfo> support;
    ASSERT_EQ(manager->QueryInterface(ISupportErrorInfo::iid, reinterpret_cast<void**>(&support)), S_OK);
    for (const Case& c : cases) {
        Ref<IUnknown> unk;
        EXPECT_EQ(SUCCEEDED(manager->QueryInterface(*c.iid, reinterpret_cast<void**>(&unk))), c.answered);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(*c.iid), c.errorInfo);
    }
    Ref<IUnknown> aggregated;
    // Passing an outer object asks for aggregation, which is refused, and the out pointer must be
    // left null.
    EXPECT_EQ(CreateManagerObject(manager, IUnknown::iid, reinterpret_cast<void**>(&aggregated)), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated.p, nullptr);
}

TEST_F(ManagerTest, LateBindingReachesTheFirstInterface) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    // The ids are what late-bound clients may have stored, so they have to stay as they are. The
    // lower-case "initialize" shows that names are matched without regard to case.
    struct Case {
        const char16_t* name;
        DISPID id;
    } cases[] = {{u"Version", 1}, {u"initialize", 2}, {u"Shutdown", 3}, {u"CreateFingerprinter", 4},
                 {u"LookupFile", 5}, {u"ResolveLookup", 6}, {u"CompareTrackToFile", 7}};
    for (const Case& c : cases) {
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        EXPECT_EQ(manager->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id);
    }
    LPOLESTR trackId = const_cast<LPOLESTR>(u"TrackID");
    DISPID id = 0;
    // TrackID is a method of the manager, but it is not among the names late binding offers: that
    // view ends with the first interface.
    EXPECT_EQ(manager->GetIDsOfNames(IID_NULL, &trackId, 1, 0, &id), DISP_E_UNKNOWNNAME);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(manager->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(result.bstrVal), u"PoltFonolix 2.6.206.203");
    // The string in the result belongs to the caller, and VariantClear frees it.
    VariantClear(&result);

    Ref<IPoltControl> control(standin->NewControl());
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_DISPATCH;
    // The variant only borrows the pointer; the Ref keeps the reference. Calling VariantClear on
    // this argument would release the control once too often.
    arg.pdispVal = control;
    DISPPARAMS one{&arg, nullptr, 1, 0};
    EXPECT_EQ(manager->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(Impl(manager)->IsInitialized());
    EXPECT_EQ(manager->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_FALSE(Impl(manager)->IsInitialized());
}

TEST(Options, NormalizeOptions) {
    // Zero stands for the default, 0x3310. In the accepted rows exactly one of the bits 0x10 and
    // 0x20 is set: 17 is 0x11 and has only 0x10. The refused rows have both, as 48 = 0x30 does, or
    // neither, as 0x3300 and 1 do. A refused value is left unchanged.
    struct Case {
        LONG in;
        HRESULT hr;
        LONG out;
    } cases[] = {
        {0, S_OK, 0x3310},          {17, S_OK, 17},          {0x20, S_OK, 0x20},       {0x3320, S_OK, 0x3320},
        {48, E_INVALIDARG, 48},     {0x3300, E_INVALIDARG, 0x3300}, {1, E_INVALIDARG, 1},
        {0x210031, E_INVALIDARG, 0x210031},
    };
    for (const Case& c : cases) {
        LONG options = c.in;
        EXPECT_EQ(NormalizeOptions(&options), c.hr) << c.in;
        EXPECT_EQ(options, c.out) << c.in;
    }
    EXPECT_EQ(NormalizeOptions(nullptr), E_INVALIDARG);
}

TEST(Options, ApplyOptionsStoresTheNormalisedMask) {
    StandIn::Get();  // memory layer
    Ref<CPoltFileInfo> info, second;
    CPoltFileInfo::Create(&info);
    CPoltFileInfo::Create(&second);
    LONG options = 0;
    // The mask is both input and output: the caller's 0 becomes 0x3310, and the same value is
    // stored in the record.
    ASSERT_EQ(ApplyOptions(&options, info, nullptr), S_OK);
    EXPECT_EQ(options, 0x3310);
    LONG stored = 0;
    info->get_Options(&stored);
    EXPECT_EQ(stored, 0x3310);

    Ref<CPoltFileInfoList> list;
    CPoltFileInfoList::Create(&list);
    list->AddFileInfo(info);
    list->AddFileInfo(second);
    options = 0x20;
    ASSERT_EQ(ApplyOptions(&options, nullptr, list), S_OK);
    // Given only a list, the mask goes to each record in it, replacing the 0x3310 that the first
    // one held.
    for (CPoltFileInfo* record : {info.p, second.p}) {
        record->get_Options(&stored);
        EXPECT_EQ(stored, 0x20);
    }
    // With both given, only the info is touched.
    options = 0x10;
    ASSERT_EQ(ApplyOptions(&options, second, list), S_OK);
    // The first record is in the list but is not the info passed, so it must still have 0x20 and
    // not the new 0x10.
    info->get_Options(&stored);
    EXPECT_EQ(stored, 0x20);

    options = 48;
    EXPECT_EQ(ApplyOptions(&options, info, nullptr), E_INVALIDARG);
    EXPECT_EQ(ApplyOptions(nullptr, info, nullptr), E_INVALIDARG);
    options = 0;
    // Zero is a valid mask, so this refusal comes from having neither a record nor a list to store
    // it in.
    EXPECT_EQ(ApplyOptions(&options, nullptr, nullptr), E_INVALIDARG);
}

TEST(Errors, ReportFonolixErrorAttachesTheMessage) {
    // A message is attached only to failure codes of this facility: E_FAIL belongs to another one,
    // and 0x02FE0001 has the severity bit clear. An unlisted code such as 0xC2FE0042 gets the
    // general text, and text from the caller replaces the built-in one.
    struct Case {
        HRESULT code;
        const char16_t* text;
        const char16_t* expected;  // null: nothing attached
    } cases[] = {
        {static_cast<HRESULT>(0xC2FE0001u), nullptr, u"Unsupported file format"},
        {static_cast<HRESULT>(0xC2FE0002u), nullptr, u"Unsupported audio format"},
        {static_cast<HRESULT>(0xC2FE0003u), nullptr, u"Unknown algorithm"},
        {static_cast<HRESULT>(0xC2FE0004u), nullptr, u"Unknown setting"},
        {static_cast<HRESULT>(0xC2FE0005u), nullptr, u"Bad POLTControl version"},
        {static_cast<HRESULT>(0xC2FE0006u), nullptr, u"Text hints failed"},
        {static_cast<HRESULT>(0xC2FE0007u), nullptr, u"No text available"},
        {static_cast<HRESULT>(0xC2FE0042u), nullptr, u"Unknown error"},
        {static_cast<HRESULT>(0xC2FE0006u), u"Own words", u"Own words"},
        {E_FAIL, nullptr, nullptr},
        {S_OK, nullptr, nullptr},
        {static_cast<HRESULT>(0x02FE0001u), nullptr, nullptr},  // a success code of the facility
    };
    for (const Case& c : cases) {
        // Error information is kept per thread, so what an earlier row or test left behind must be
        // cleared, or a row that expects nothing would find it.
        SetErrorInfo(0, nullptr);
        // The code comes back unchanged, so a method can report and return in one statement.
        EXPECT_EQ(ReportFonolixError(c.code, c.text), c.code);
        IErrorInfo* info = nullptr;
        HRESULT got = GetErrorInfo(0, &info);
        if (!c.expected) {
            EXPECT_EQ(got, S_FALSE) << std::hex << c.code;
            if (info) info->Release();
            continue;
        }
        // This must be an ASSERT, since info is used below and would be null after a failure.
        ASSERT_EQ(got, S_OK) << std::hex << c.code;
        Bstr description;
        info->GetDescription(&description);
        EXPECT_EQ(description.str(), c.expected);
        GUID guid{};
        info->GetGUID(&guid);
        EXPECT_TRUE(IsEqualGUID(guid, IPOLTFonolixManager::iid));
        info->Release();
    }
}

TEST(Errors, TheSourceIsTheManagersRegisteredProgID) {
    StandIn::Get();
    testutil::RegistryFixture::Registry registry;
    // Registration has to come before the report, because the source name checked below is the one
    // that registration sets up.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    SetErrorInfo(0, nullptr);
    ReportFonolixError(POLTFonolix_TextHintsFailed, nullptr);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    Bstr source;
    info->GetSource(&source);
    EXPECT_EQ(source.str(), u"PoltFonolix.POLTFonolixManager.1");
    info->Release();
    DllUnregisterServer();
}

TEST(Version, VersionAtLeastComparesThreeNumbers) {
    // The first number that differs decides. So 2.2.0 is at least 2.1.6 although 0 < 6, and 1.9.9
    // is not although both 9s are larger.
    struct Case {
        LONG a1, a2, a3;
        HRESULT expected;
    } cases[] = {{2, 1, 6, S_OK},   {2, 1, 7, S_OK},   {2, 2, 0, S_OK},   {3, 0, 0, S_OK},
                 {2, 1, 5, E_FAIL}, {2, 0, 9, E_FAIL}, {1, 9, 9, E_FAIL}, {0, 0, 0, E_FAIL}};
    for (const Case& c : cases) EXPECT_EQ(VersionAtLeast(2, 1, 6, c.a1, c.a2, c.a3), c.expected);

    LONG numbers[4];
    ParseControlVersion(u"POLTControl 2.1.9.5", numbers);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[3], 5);
    // The array is reused on purpose. Its third number was 9 after the previous call, so the 0
    // expected below proves that missing numbers are written and not left stale.
    ParseControlVersion(u"POLTControl 7.8", numbers);
    EXPECT_EQ(numbers[0], 7);
    EXPECT_EQ(numbers[1], 8);
    EXPECT_EQ(numbers[2], 0);
    ParseControlVersion(u"Control 2.1.0.6", numbers);
    // A wrong prefix must clear the 7 left by the previous call rather than leave the old version
    // in place.
    EXPECT_EQ(numbers[0], 0);
}

// ---- Worker threads and waits ------------------------------------------------------------------------

std::atomic<int> g_dispatched{0};
void CountDispatch(LPARAM) { ++g_dispatched; }

// Lives long enough that the waiting thread really has to wait, and so has time to handle the
// messages already in its queue.
DWORD SleepBriefly(void*) {
    Sleep(50);
    return 0;
}

TEST(Waits, WaitWithMessagePumpKeepsTheQuitMessageForTheHost) {
    g_dispatched = 0;
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its queue
    ASSERT_TRUE(PostThreadCallback(GetCurrentThreadId(), CountDispatch, 0));
    // The quit request is pending before the wait starts. A simple message loop would stop at it,
    // or swallow it so that the host's own loop never ended.
    PostQuitMessage(7);
    HANDLE thread = CreateThread(nullptr, 0, SleepBriefly, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitWithMessagePump(thread);
    // A timeout of zero only asks whether the thread has ended, so this cannot hide a wait that
    // returned too early.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the wait went on until the thread ended";
    EXPECT_EQ(g_dispatched.load(), 1);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The quit message must come back with its exit code, because the host's loop reads it from
    // there.
    EXPECT_EQ(msg.wParam, 7u);
    // The queue must now be empty; a second quit message would end another loop of the host as
    // well.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    CloseHandle(thread);
    WaitWithMessagePump(nullptr);  // returns at once
}

// Shared with the worker's job, so the thread never writes into a probe the test has given up on.
struct WorkerProbe : std::enable_shared_from_this<WorkerProbe> {
    // The event is manual-reset, so once set it stays set for any later wait. Passing TRUE lets
    // the worker run straight through, FALSE holds it until the test calls SetEvent.
    WorkerProbe(CPOLTFonolixManager* m, BOOL signalled) : manager(m), go(CreateEventW(nullptr, TRUE, signalled, nullptr)) {}
    // Runs when the last owner lets go, so a worker still waiting on the event cannot have the
    // handle closed under it.
    ~WorkerProbe() { CloseHandle(go); }
    WorkerProbe(const WorkerProbe&) = delete;
    WorkerProbe& operator=(const WorkerProbe&) = delete;
    // A plain pointer without a reference: the running job has to keep the manager alive while the
    // probe's functions use it.
    CPOLTFonolixManager* manager;
    HANDLE go;
    std::atomic<int> priority{0};
    std::atomic<bool> waitedForItself{false};
    std::atomic<bool> done{false};
};

DWORD ProbeWorker(void* arg) {
    auto* probe = static_cast<WorkerProbe*>(arg);
    // Read before the gate, so the value is the priority the thread was started with.
    probe->priority = GetThreadPriority(GetCurrentThread());
    // Holds the worker here so that the test can drop its own reference while the thread is
    // certain to be still running.
    WaitForSingleObject(probe->go, INFINITE);
    // Starting new work from an event handler: the wait must not wait for this very thread.
    probe->manager->WaitForWorkerThreads();
    probe->waitedForItself = true;
    return 0;
}

TEST_F(ManagerTest, WorkerThreadsRunAtTheSettingsPriorityAndHoldTheManager) {
    // Settings 1 to 5 map to Windows priorities 2 down to -2, and 6 maps to idle, -15. A value out
    // of range, such as 9, and a missing settings object both give -2.
    struct Case {
        LONG setting;  // 0: no settings object
        int expected;
    } cases[] = {{1, 2}, {2, 1}, {3, 0}, {4, -1}, {5, -2}, {6, -15}, {9, -2}, {0, -2}};
    for (const Case& c : cases) {
        IPOLTFonolixManager3* manager = NewManager();
        Ref<IPoltFonolixSettings> settings;
        if (c.setting) {
            CPoltFonolixSettings::Create(&settings);
            settings->put_ThreadPriority(c.setting);
        }
        // Must come before the start, since the worker's priority is taken from these settings.
        manager->PutSettings(settings);
        auto probe = std::make_shared<WorkerProbe>(Impl(manager), FALSE);
        // Counted while the manager exists but before the thread does. A later count below this
        // one therefore means that the manager has been destroyed.
        const LONG locksBefore = ModuleLockCount();
        ASSERT_EQ(Impl(manager)->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(Impl(manager), ProbeWorker, probe)), S_OK);
        manager->Release();  // the thread keeps the manager alive
        // The same count after the test's own Release shows that the worker's reference alone
        // keeps the manager alive.
        EXPECT_EQ(ModuleLockCount(), locksBefore);
        SetEvent(probe->go);
        // The thread ends on its own and drops the last reference; at idle priority on a busy machine
        // that may take a while.
        for (int i = 0; i < 6000 && ModuleLockCount() == locksBefore; ++i) Sleep(5);
        EXPECT_LT(ModuleLockCount(), locksBefore);
        EXPECT_TRUE(probe->waitedForItself);
        EXPECT_EQ(probe->priority.load(), c.expected) << c.setting;
    }
}

TEST_F(ManagerTest, WaitForWorkerThreadsWaitsAndClosesEachHandleOnce) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    // The gate starts open, as the test blocks in the wait and could not open it later. This
    // worker and the test thread then wait at the same time, which must not turn into a deadlock.
    auto probe = std::make_shared<WorkerProbe>(Impl(manager), TRUE);
    ASSERT_EQ(Impl(manager)->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(Impl(manager), ProbeWorker, probe)), S_OK);
    // A different kind of work, so two handles are pending at once and the wait has to deal with
    // both.
    ASSERT_EQ(Impl(manager)->StartWorkerThread(WorkerKind::AlbumID, MakeFunctionJob(Impl(manager), SleepBriefly, nullptr)), S_OK);
    Impl(manager)->WaitForWorkerThreads();
    EXPECT_TRUE(probe->waitedForItself);
    Impl(manager)->WaitForWorkerThreads();  // nothing left: returns at once
}

// The delay makes an early return visible: a wait that misses this worker comes back while done is
// still false.
DWORD MarkDoneAfterAWhile(void* arg) {
    Sleep(200);
    static_cast<WorkerProbe*>(arg)->done = true;
    return 0;
}

// An event handler that starts new work while another thread waits: the new worker lands in the slot the
// wait has already emptied.
DWORD StartAnotherWorker(void* arg) {
    auto* probe = static_cast<WorkerProbe*>(arg);
    Sleep(100);  // by now the wait has taken this thread's handle
    // The new job gets its own share of the probe, so the probe outlives this thread and its job.
    probe->manager->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(probe->manager, MarkDoneAfterAWhile, probe->shared_from_this()));
    return 0;
}

TEST_F(ManagerTest, WaitForWorkerThreadsAlsoWaitsForAWorkerStartedDuringTheWait) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    auto probe = std::make_shared<WorkerProbe>(Impl(manager), TRUE);
    ASSERT_EQ(Impl(manager)->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(Impl(manager), StartAnotherWorker, probe)), S_OK);
    // The first worker ends after about 100 ms, the one it starts about 200 ms later. A wait that
    // only looked at the handles present at its start would return in between, so it has to look
    // again until none are left.
    Impl(manager)->WaitForWorkerThreads();
    EXPECT_TRUE(probe->done) << "the wait returned while a worker started meanwhile still ran";
}

// A host's own settings object, which may answer anything.
class ForeignSettings final : public StackObject<IPoltFonolixSettings> {
public:
    ForeignSettings() : StackObject({IPoltFonolixSettings::iid}) {}
    LONG batch = 200;
    LONG priority = 5;
    HRESULT failure = S_OK;
    // The value is written even when the call reports a failure, so a manager that ignored the
    // result would be caught using it.
    STDMETHODIMP get_ThreadPriority(LONG* v) override {
        *v = priority;
        return failure;
    }
    STDMETHODIMP put_ThreadPriority(LONG v) override {
        priority = v;
        return S_OK;
    }
    STDMETHODIMP get_LibraryIDBatchSize(LONG* v) override {
        *v = batch;
        return failure;
    }
    STDMETHODIMP put_LibraryIDBatchSize(LONG v) override {
        batch = v;
        return S_OK;
    }
};

TEST_F(ManagerTest, BatchSizeAndPriorityFromForeignSettings) {
    // A batch size from the host is held between 10 and 100000: 5 and -1 become 10, and 200000
    // becomes 100000. When the getters fail, the plausible 500 and 3 are ignored in favour of the
    // defaults 200 and -2.
    struct Case {
        LONG batch;
        LONG priority;
        HRESULT failure;
        LONG expectedBatch;
        int expectedPriority;
    } cases[] = {
        {500, 3, S_OK, 500, 0},          {5, 1, S_OK, 10, 2},           {200000, 6, S_OK, 100000, -15},
        {-1, 0, S_OK, 10, -2},           {500, 3, E_FAIL, 200, -2},
    };
    Ref<IPOLTFonolixManager3> manager(NewManager());
    for (const Case& c : cases) {
        ForeignSettings settings;
        settings.batch = c.batch;
        settings.priority = c.priority;
        settings.failure = c.failure;
        manager->PutSettings(&settings);
        EXPECT_EQ(Impl(manager)->GetLibraryIDBatchSize(), c.expectedBatch) << c.batch;
        EXPECT_EQ(Impl(manager)->GetWorkerThreadPriority(), c.expectedPriority) << c.priority;
        // The settings object lives on the stack, so the manager must let go of it before the
        // round ends. The count of 1 below shows that the references taken were given back.
        manager->PutSettings(nullptr);
        EXPECT_EQ(settings.refs.load(), 1u);
    }
    Ref<IPoltFonolixSettings> none;
    EXPECT_EQ(manager->GetSettings(&none), S_OK);
    EXPECT_EQ(none.p, nullptr);
    EXPECT_EQ(Impl(manager)->GetLibraryIDBatchSize(), 200);
    EXPECT_EQ(Impl(manager)->GetWorkerThreadPriority(), -2);
}

// A manager initialised with the stand-in, whose catalogue holds a twelve-track album.
class FullDiscTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        standin->AddAlbum(u"BIG", u"Big", u"Band", 12);
        // Assigning to p directly takes over the reference that NewControl returns, without adding
        // another.
        control.p = standin->NewControl();
        manager.p = NewManager();
        ASSERT_EQ(manager->Initialize(control), S_OK);
    }
    Ref<IPoltControl> control;
    Ref<IPOLTFonolixManager3> manager;
};

TEST_F(FullDiscTest, HandsOutTheDiscWhenTheComponentGivesNothing) {
    Ref<IPoltDisc> full(standin->MakeDisc(u"BIG", 3, true));
    standin->Test()->ClearCallLog();
    Ref<IPoltDisc> got;
    // A disc that is already full is handed back as the same object, and the call count below
    // confirms that the component was not asked.
    EXPECT_EQ(manager->GetFullDisc(full, &got), S_OK);
    EXPECT_EQ(got.p, full.p);
    LONG calls = -1;
    standin->Test()->GetCallCount(STANDIN_GET_FULL_DISC, &calls);
    EXPECT_EQ(calls, 0);

    Ref<IPoltDisc> single(standin->MakeDisc(u"BIG", 3, false));
    Ref<IPoltDisc> fetched;
    EXPECT_EQ(manager->GetFullDisc(single, &fetched), S_OK);
    LONG tracks = 0;
    fetched->get_TrackCount(&tracks);
    EXPECT_EQ(tracks, 12);

    standin->Test()->SetFailure(STANDIN_GET_FULL_DISC, E_ACCESSDENIED, 1);
    Ref<IPoltDisc> fallback;
    // Even on failure the out pointer gets the disc that was passed in, so the caller has
    // something to work with but must read the result to know that it is not the full one.
    EXPECT_EQ(manager->GetFullDisc(single, &fallback), E_ACCESSDENIED);
    EXPECT_EQ(fallback.p, single.p);

    EXPECT_EQ(manager->GetFullDisc(nullptr, &fallback), E_INVALIDARG);
    EXPECT_EQ(manager->GetFullDisc(single, nullptr), E_POINTER);
    manager->Shutdown();
}

TEST_F(FullDiscTest, FromAnotherThreadDuringAShutdown) {
    Ref<IPoltDisc> single(standin->MakeDisc(u"BIG", 3, false));
    std::atomic<bool> asked{false};
    std::thread asker([&] {
        for (int i = 0; i < 100; ++i) {
            Ref<IPoltDisc> got;
            const HRESULT hr = manager->GetFullDisc(single, &got);
            // Both results are correct here: success while the lookup service exists, E_UNEXPECTED
            // once Shutdown has taken it away. In either case the caller must still receive a
            // disc.
            EXPECT_TRUE(hr == S_OK || hr == E_UNEXPECTED) << hr;
            EXPECT_NE(got.p, nullptr);
            asked = true;
        }
    });
    while (!asked) Sleep(1);
    manager->Shutdown();  // releases the lookup service while the other thread may be using it
    // The thread uses the manager and the disc by reference, so it must have ended before those go
    // out of scope.
    asker.join();
}

TEST_F(ManagerTest, GetTagInternalReadsThroughTheComponent) {
    Bstr file(u"/music/known.flac"), field(u"Title"), value(u"Known Title");
    standin->Test()->AddFileTag(file.s, field.s, value.s);
    // No Initialize follows: reading tags works on a manager that has not been given a control.
    Ref<IPOLTFonolixManager3> manager(NewManager());
    Ref<IPoltTag> tag;
    ASSERT_EQ(manager->GetTagInternal(file.s, &tag), S_OK);
    EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), u"Known Title");

    Bstr media(u"/music/unknown.WMA");
    standin->Test()->ClearCallLog();
    Ref<IPoltTag> none;
    // No tag was added for this file, so the call fails and must leave the out pointer null.
    EXPECT_TRUE(FAILED(manager->GetTagInternal(media.s, &none)));
    EXPECT_EQ(none.p, nullptr);

    Bstr empty(u"");
    EXPECT_EQ(manager->GetTagInternal(empty.s, &none), E_INVALIDARG);
    EXPECT_EQ(manager->GetTagInternal(nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(manager->GetTagInternal(file.s, nullptr), E_POINTER);
}

TEST_F(ManagerTest, GetTagInternalMakesAMediaTagForWmaAndAsfFiles) {
    // Only the text after the last dot of the file name counts, in either case. So d.wma.mp3 is an
    // ordinary file, e.wma. has an empty extension, and the dot in the folder music.wma does not
    // matter.
    struct Case {
        const char16_t* file;
        bool media;
    } cases[] = {
        {u"/music/a.flac", false}, {u"/music/b.WMA", true},   {u"/music/c.Asf", true},
        {u"/music/d.wma.mp3", false}, {u"/music/e.wma.", false}, {u"/music.wma/f", false},
    };
    Ref<IPOLTFonolixManager3> manager(NewManager());
    for (const Case& c : cases) {
        Bstr file(c.file), field(u"Title"), value(u"Some Title");
        standin->Test()->AddFileTag(file.s, field.s, value.s);
        Ref<IPoltTag> tag;
        const std::u16string name(c.file);
        ASSERT_EQ(manager->GetTagInternal(file.s, &tag), S_OK) << std::string(name.begin(), name.end());
        EXPECT_EQ(TagText(tag, &IPoltTag::get_Title), u"Some Title");
        Ref<IPoltMediaTag> media;
        // The kind of tag shows only in whether it answers for the media interface; the title
        // reads the same for both kinds.
        EXPECT_EQ(SUCCEEDED(tag->QueryInterface(IPoltMediaTag::iid, reinterpret_cast<void**>(&media))), c.media)
            << std::string(name.begin(), name.end());
    }
}

TEST_F(ManagerTest, CreateFingerprinterHandsOutANewFingerprinter) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    Ref<IPoltFonolixFingerprinter> first, second;
    // The name plays no part in the result: null and any text both give a fingerprinter, and each
    // call makes a new one.
    ASSERT_EQ(manager->CreateFingerprinter(nullptr, &first), S_OK);
    Bstr name(u"any name");
    ASSERT_EQ(manager->CreateFingerprinter(name.s, &second), S_OK);
    EXPECT_NE(first.p, second.p);
    EXPECT_EQ(manager->CreateFingerprinter(nullptr, nullptr), E_POINTER);

    Bstr missing(u"/nonexistent/folder/file.wav");
    Ref<IPoltFonolixFingerprint> fp;
    EXPECT_TRUE(FAILED(manager->GetFingerprintInternal(missing.s, &fp)));
    EXPECT_EQ(fp.p, nullptr);
}

}  // namespace

namespace {

// Adds nothing to Job; it is here so that the tests can create one and look at what the base class
// holds.
class ProbeJob final : public Job {
public:
    explicit ProbeJob(CPOLTFonolixManager* manager) : Job(manager) {}
};

TEST_F(ManagerTest, AJobHoldsTheLookupObjectsOfItsStartThroughAShutdown) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    HRESULT hr = S_OK;
    // A job needs the lookup service at the moment it is made. Without one MakeJob returns null
    // and puts the reason in hr, so callers must check before using the job.
    EXPECT_EQ(MakeJob<ProbeJob>(&hr, Impl(manager)), nullptr);
    EXPECT_EQ(hr, E_UNEXPECTED) << "no lookup service before Initialize";

    Ref<IPoltControl> control(standin->NewControl());
    ASSERT_EQ(manager->Initialize(control), S_OK);
    std::unique_ptr<ProbeJob> job = MakeJob<ProbeJob>(&hr, Impl(manager));
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(job->Lookup(), nullptr);
    // The job shares the manager's lookup object and takes its own reference to it, which is what
    // lets it outlast the Shutdown below.
    EXPECT_EQ(job->Lookup(), Impl(manager)->DiscMatcher());
    EXPECT_NE(job->Settings(), nullptr);
    EXPECT_FALSE(job->ShouldAbort(0));

    ASSERT_EQ(manager->Shutdown(), S_OK);
    EXPECT_EQ(Impl(manager)->DiscMatcher(), nullptr);
    // Shutdown tells running jobs to stop through this check, while the objects they hold stay
    // usable until they do.
    EXPECT_TRUE(job->ShouldAbort(0));
    LONG code = 0;
    Bstr name(u"x.wav");
    // Still a live object: the job's own reference keeps it.
    EXPECT_EQ(job->Lookup()->LookupText(name.s, nullptr, 0, &code), S_OK);
}

TEST_F(ManagerTest, ALookupLockThatWasRefusedIsNotGivenBack) {
    Ref<IPOLTFonolixManager3> manager(NewManager());
    Ref<IPoltControl> control(standin->NewControl());
    ASSERT_EQ(manager->Initialize(control), S_OK);
    HRESULT hr = S_OK;
    std::unique_ptr<ProbeJob> job = MakeJob<ProbeJob>(&hr, Impl(manager));
    ASSERT_NE(job->LookupLock(), nullptr);
    for (HRESULT lockResult : {S_OK, E_FAIL}) {
        // A count of 0 plans no failure, so the first round locks normally; in the second round
        // the one Lock call fails.
        standin->Test()->SetFailure(STANDIN_LOCK, lockResult, lockResult == S_OK ? 0 : 1);
        LONG unlocksBefore = 0, unlocksAfter = 0;
        standin->Test()->GetCallCount(STANDIN_UNLOCK, &unlocksBefore);
        { LookupLockHold hold(job->LookupLock(), u"probe"); }
        standin->Test()->GetCallCount(STANDIN_UNLOCK, &unlocksAfter);
        // The hold works by scope and must remember whether its lock succeeded. Unlocking after a
        // refused lock could release one that somebody else holds, so the difference has to be 0
        // there and 1 otherwise.
        EXPECT_EQ(unlocksAfter - unlocksBefore, lockResult == S_OK ? 1 : 0) << lockResult;
    }
    manager->Shutdown();
}

}  // namespace
