// The control object, the lookup lock and the test interface: version text, auxiliary objects,
// lock tolerance and exclusion, scripted answers, failures, gates, the call log and object counts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/threads.h"
#include "tests/support/standin.h"

namespace standin_test {
namespace {

using ControlTest = StandInFixture;

// The control exists before SetVersion is called and still reports the new text, so the text is
// looked up at each call and not fixed when the control is created.
TEST_F(ControlTest, VersionTextIsSettable) {
    ComPtr<IPoltControl> control = NewControl();
    BStr version;
    ASSERT_EQ(control->get_Version(version.Out()), S_OK);
    EXPECT_EQ(Text(version), u"POLTControl 2.6.0.12");
    ASSERT_EQ(test_->SetVersion(B(u"POLTControl 2.1.9.5").Get()), S_OK);
    ASSERT_EQ(control->get_Version(version.Out()), S_OK);
    EXPECT_EQ(Text(version), u"POLTControl 2.1.9.5");
    EXPECT_EQ(control->get_Version(nullptr), E_POINTER);
}

TEST_F(ControlTest, AuxiliaryObjectsByKind) {
    ComPtr<IPoltControl> control = NewControl();
    struct Case {
        LONG kind;
        const IID* iid;
    } cases[] = {
        {POLT_OBJECT_DISC_MATCHER, &IidOf<IPoltDiscMatcher>()},
        {POLT_OBJECT_LOOKUP_LOCK, &IidOf<IPoltLookupLock>()},
        {POLT_OBJECT_DATA_LISTS, &IidOf<IPoltDataLists>()},
    };
    // Each kind must hand out a pointer that already is its own interface, although the out
    // parameter is typed IDispatch. Callers may therefore convert the pointer without another
    // query.
    for (const Case& c : cases) {
        ComPtr<IDispatch> object;
        ASSERT_EQ(control->CreateObject(c.kind, &object), S_OK);
        ASSERT_TRUE(object);
        void* typed = nullptr;
        ASSERT_EQ(object->QueryInterface(*c.iid, &typed), S_OK);
        EXPECT_EQ(typed, static_cast<void*>(object.Get()));  // the handed-out pointer is the kind's interface
        // A successful QueryInterface added a reference to the raw pointer, which no ComPtr holds,
        // so it is given back by hand.
        static_cast<IUnknown*>(typed)->Release();
    }
    ComPtr<IDispatch> none;
    EXPECT_EQ(control->CreateObject(6, &none), E_INVALIDARG);
    EXPECT_EQ(control->CreateObject(POLT_OBJECT_DISC_MATCHER, nullptr), E_POINTER);

    // A withheld matcher is reported as S_OK with a null object. Callers have to check the pointer
    // as well as the result code.
    ASSERT_EQ(test_->SetOption(STANDIN_OFFER_DISC_MATCHER, 0), S_OK);
    EXPECT_EQ(control->CreateObject(POLT_OBJECT_DISC_MATCHER, &none), S_OK);
    EXPECT_FALSE(none);
}

// The same matcher object answers the query first and refuses it after the option changes, so the
// option is consulted on each QueryInterface.
TEST_F(ControlTest, QueryFactoryIsSwitchable) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltDiscMatcher> matcher = Aux<IPoltDiscMatcher>(control.Get(), POLT_OBJECT_DISC_MATCHER);
    ComPtr<IPoltQueryFactory> factory;
    EXPECT_EQ(matcher.QueryInterface(&factory), S_OK);
    ASSERT_EQ(test_->SetOption(STANDIN_OFFER_QUERY_FACTORY, 0), S_OK);
    EXPECT_EQ(matcher.QueryInterface(&factory), E_NOINTERFACE);
}

TEST_F(ControlTest, LookupLockToleratesUnlockWithoutLockAndNests) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltLookupLock> a = Aux<IPoltLookupLock>(control.Get(), POLT_OBJECT_LOOKUP_LOCK);
    ComPtr<IPoltLookupLock> b = Aux<IPoltLookupLock>(control.Get(), POLT_OBJECT_LOOKUP_LOCK);
    // S_FALSE is a success code, so a caller that tests only with FAILED does not notice a stray
    // unlock.
    EXPECT_EQ(a->Unlock(u"Stray"), S_FALSE);
    // The depth starts at -1, a value none of the checks accept, so a state call that fills in
    // nothing is noticed.
    LONG depth = -1;
    DWORD owner = 1;
    ASSERT_EQ(a->Lock(u"Outer"), S_OK);
    ASSERT_EQ(b->Lock(u"Inner"), S_OK);  // a second lock object is the same lock, taken again
    test_->GetLookupLockState(&depth, &owner);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(owner, GetCurrentThreadId());
    // The depth is shared by both lock objects: two locks make 2, these two unlocks bring it back
    // to 0, and the third unlock finds nothing to release.
    EXPECT_EQ(b->Unlock(u"Inner"), S_OK);
    EXPECT_EQ(a->Unlock(u"Outer"), S_OK);
    EXPECT_EQ(a->Unlock(u"Outer"), S_FALSE);
    test_->GetLookupLockState(&depth, &owner);
    EXPECT_EQ(depth, 0);
}

TEST_F(ControlTest, LookupLockExcludesOtherThreadsAcrossControls) {
    // The temporary control reference is dropped at the end of this statement, so the lock object
    // has to work without the test holding its control.
    ComPtr<IPoltLookupLock> mine = Aux<IPoltLookupLock>(NewControl().Get(), POLT_OBJECT_LOOKUP_LOCK);
    ComPtr<IPoltLookupLock> theirs = Aux<IPoltLookupLock>(NewControl().Get(), POLT_OBJECT_LOOKUP_LOCK);
    ASSERT_EQ(mine->Lock(u"Holder"), S_OK);
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        // This runs while the main thread holds the lock. The later check that acquired is still
        // false would fail if this unlock had released it.
        EXPECT_EQ(theirs->Unlock(u"NotMine"), S_FALSE);  // does not release the holder's lock
        theirs->Lock(u"Waiter");
        acquired = true;
        theirs->Unlock(u"Waiter");
    });
    LONG reached = 0;
    // The holder's Lock and the waiter's make two calls. The second is counted while it is still
    // blocked, so calls are counted on entry and not on return.
    ASSERT_EQ(test_->WaitForCalls(STANDIN_LOCK, 2, 5000, &reached), S_OK);
    ASSERT_EQ(reached, 1);
    // The pause gives a wrongly admitted waiter time to set the flag. Without it the check could
    // pass merely because the other thread had not run yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired);
    // The holder must unlock before the join, because the waiter cannot finish until it gets the
    // lock.
    mine->Unlock(u"Holder");
    other.join();
    EXPECT_TRUE(acquired);
}

TEST_F(ControlTest, ScriptedAnswersComeBeforeTheCatalogue) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltQueryFactory> matcher = Aux<IPoltQueryFactory>(control.Get(), POLT_OBJECT_DISC_MATCHER);
    // Each item of a script is an album and a matched track, so "A3:1 A1:2" makes a list of two
    // discs, returned together with code 5.
    ASSERT_EQ(test_->ScriptAnswer(STANDIN_LOOKUP_WAVEFORM, 5, B(u"A3:1 A1:2").Get()), S_OK);
    ASSERT_EQ(test_->ScriptAnswer(STANDIN_LOOKUP_BY_TAG_ID, 3, B(u"A2:2").Get()), S_OK);
    // A script is refused for a method that gives no lookup answer, and for a track that is not a
    // number.
    EXPECT_EQ(test_->ScriptAnswer(STANDIN_LOCK, 3, B(u"A1").Get()), E_INVALIDARG);
    EXPECT_EQ(test_->ScriptAnswer(STANDIN_LOOKUP_TEXT, 3, B(u"A1:x").Get()), E_INVALIDARG);

    LONG code = 0;
    // No catalogue track lies near this signature, as the repeated lookup below shows with code 1.
    // Code 5 and the two discs can therefore come only from the script.
    ASSERT_EQ(matcher->LookupWaveform(nullptr, nullptr, BStr(Signature(30000)).Get(), 0, &code), S_OK);
    EXPECT_EQ(code, 5);
    ComPtr<IPoltDiscs> discs;
    ASSERT_EQ(matcher->GetLastResultDiscs(&discs), S_OK);
    LONG count = 0;
    discs->get_Count(&count);
    EXPECT_EQ(count, 2);
    // The script is used once; the next lookup answers from the catalogue again.
    ASSERT_EQ(matcher->LookupWaveform(nullptr, nullptr, BStr(Signature(30000)).Get(), 0, &code), S_OK);
    EXPECT_EQ(code, 1);

    ComPtr<IPoltDisc> disc;
    // The identifier is not in the catalogue either, so a disc with matched track 2 has to be the
    // scripted "A2:2".
    ASSERT_EQ(matcher->LookupByTagId(B(u"nothing").Get(), 0, &code, &disc), S_OK);
    LONG matched = 0;
    ASSERT_TRUE(disc);
    disc->get_MatchedTrack(&matched);
    EXPECT_EQ(matched, 2);
}

TEST_F(ControlTest, FailuresAreInjectedPerMethodAndCount) {
    ComPtr<IPoltControl> control = NewControl();
    // The last argument is how many calls fail: with 2, the first two calls return the error and
    // the third succeeds again.
    ASSERT_EQ(test_->SetFailure(STANDIN_GET_VERSION, E_ACCESSDENIED, 2), S_OK);
    BStr version;
    EXPECT_EQ(control->get_Version(version.Out()), E_ACCESSDENIED);
    EXPECT_EQ(control->get_Version(version.Out()), E_ACCESSDENIED);
    EXPECT_EQ(control->get_Version(version.Out()), S_OK);

    // A count of -1 keeps the method failing until the failure is cleared, which the call with
    // S_OK and 0 does below.
    ASSERT_EQ(test_->SetFailure(STANDIN_CREATE_OBJECT, E_OUTOFMEMORY, -1), S_OK);
    ComPtr<IDispatch> object;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(control->CreateObject(POLT_OBJECT_LOOKUP_LOCK, &object), E_OUTOFMEMORY);
    ASSERT_EQ(test_->SetFailure(STANDIN_CREATE_OBJECT, S_OK, 0), S_OK);
    EXPECT_EQ(control->CreateObject(POLT_OBJECT_LOOKUP_LOCK, &object), S_OK);
    EXPECT_EQ(test_->SetFailure(0, E_FAIL, 1), E_INVALIDARG);
}

TEST_F(ControlTest, GateHoldsALookupOpenAndTheLogKeepsThreads) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltDiscMatcher> matcher = Aux<IPoltDiscMatcher>(control.Get(), POLT_OBJECT_DISC_MATCHER);
    // Clearing the log after the matcher is created leaves room for exactly two entries: the
    // worker's lookup at 0 and the version call at 1.
    ASSERT_EQ(test_->ClearCallLog(), S_OK);
    // The gate is closed before the worker starts, otherwise the lookup could finish before
    // anything is checked.
    ASSERT_EQ(test_->SetGate(STANDIN_LOOKUP_TEXT, 1), S_OK);
    std::atomic<bool> done{false};
    // A plain variable is enough: the worker writes it, and it is read only after the join.
    DWORD workerId = 0;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
        tag->put_Title(B(u"Noon").Get());
        LONG code = 0;
        EXPECT_EQ(matcher->LookupText(nullptr, tag.Get(), 0, &code), S_OK);
        EXPECT_EQ(code, 3);
        done = true;
    });
    LONG reached = 0;
    // The wait ends while the lookup is still held, so a call is counted before it stops at the
    // gate.
    ASSERT_EQ(test_->WaitForCalls(STANDIN_LOOKUP_TEXT, 1, 5000, &reached), S_OK);
    ASSERT_EQ(reached, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    // The gate has to open before the join, since the worker stays inside LookupText until then.
    ASSERT_EQ(test_->SetGate(STANDIN_LOOKUP_TEXT, 0), S_OK);
    worker.join();
    EXPECT_TRUE(done);

    BStr version;
    control->get_Version(version.Out());
    LONG size = 0;
    ASSERT_EQ(test_->GetCallLogSize(&size), S_OK);
    ASSERT_EQ(size, 2);
    LONG method = 0;
    DWORD thread = 0;
    BStr detail;
    ASSERT_EQ(test_->GetCallEntry(0, &method, &thread, detail.Out()), S_OK);
    EXPECT_EQ(method, STANDIN_LOOKUP_TEXT);
    EXPECT_EQ(thread, workerId);
    // The part before the slash is empty because the tag carries only a title.
    EXPECT_EQ(Text(detail), u" / Noon");
    // The detail text is optional, so a null pointer is accepted for it.
    ASSERT_EQ(test_->GetCallEntry(1, &method, &thread, nullptr), S_OK);
    EXPECT_EQ(method, STANDIN_GET_VERSION);
    EXPECT_EQ(thread, GetCurrentThreadId());
    // Entries count from 0, so with a log of size 2 the index 2 is already out of range.
    EXPECT_EQ(test_->GetCallEntry(2, &method, &thread, nullptr), E_INVALIDARG);
    LONG count = 0;
    test_->GetCallCount(STANDIN_LOOKUP_TEXT, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(ControlTest, LiveObjectsAreCountedUntilReleased) {
    LONG before = 0, discs = 0;
    // The fixture may hold objects of its own, so the totals are compared with this starting count
    // and not with zero.
    ASSERT_EQ(test_->GetLiveObjects(STANDIN_OBJECTS_ALL, &before), S_OK);
    {
        ComPtr<IPoltControl> control = NewControl();
        ComPtr<IPoltDisc> disc = Disc(u"A1", 1, 1);
        ComPtr<IPoltDisc> copy;
        disc->Clone(&copy);
        test_->GetLiveObjects(STANDIN_OBJECT_DISC, &discs);
        EXPECT_EQ(discs, 2);
        LONG all = 0;
        test_->GetLiveObjects(STANDIN_OBJECTS_ALL, &all);
        // The three extra objects are the control, the disc and its clone, and a clone counts as a
        // disc of its own.
        EXPECT_EQ(all, before + 3);
        auto canUnload = Export<NoArgFn>("DllCanUnloadNow");
        ASSERT_NE(canUnload, nullptr);
        // S_FALSE tells the host that the module must stay loaded while objects are alive.
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    // The block above has ended, so its ComPtr members have released all three objects.
    LONG after = 0;
    test_->GetLiveObjects(STANDIN_OBJECTS_ALL, &after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(test_->GetLiveObjects(STANDIN_OBJECT_KIND_COUNT, &after), E_INVALIDARG);
}

TEST_F(ControlTest, ControlAnswersTheTestInterface) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltControlStandInTest> viaControl;
    ASSERT_EQ(control.QueryInterface(&viaControl), S_OK);
    ASSERT_EQ(viaControl->SetVersion(B(u"POLTControl 3.0.0.0").Get()), S_OK);
    BStr version;
    control->get_Version(version.Out());
    EXPECT_EQ(Text(version), u"POLTControl 3.0.0.0");
    // Both pointers share one COM identity, so the test interface belongs to the control itself
    // and not to a helper object.
    EXPECT_TRUE(platform::IsSameComObject(viaControl.Get(), control.Get()));
}

// Several threads on shared objects: the lookup service, one disc and one tag.
TEST_F(ControlTest, SharedObjectsSurviveConcurrentUse) {
    ComPtr<IPoltControl> control = NewControl();
    ComPtr<IPoltQueryFactory> matcher = Aux<IPoltQueryFactory>(control.Get(), POLT_OBJECT_DISC_MATCHER);
    ComPtr<IPoltDisc> disc = Disc(u"A1", 1, 1);
    ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                LONG code = 0;
                // Odd threads use a signature that leaves a single disc and even threads one that
                // leaves a list, so the kept answer changes its form while other threads read it.
                if (FAILED(matcher->LookupWaveform(nullptr, nullptr, BStr(Signature(t % 2 ? 3000 : 100)).Get(), 0, &code)))
                    ++failures;
                ComPtr<IPoltDisc> last;
                // The result is not checked: another thread may just have left a list, and then
                // there is no disc to return.
                matcher->GetLastResultDisc(&last);
                ComPtr<IPoltDisc> copy;
                // The track runs through 1, 2 and 3, which are the tracks of album A1.
                if (FAILED(disc->Clone(&copy)) || FAILED(disc->put_MatchedTrack(1 + i % 3))) ++failures;
                tag->put_Title(B(u"Noon").Get());
                BStr title;
                tag->get_Title(title.Out());
                // All threads write the same title, so whatever the interleaving, any other text
                // read back means a damaged value.
                if (Text(title) != u"Noon") ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace standin_test
