// Events to the host: delivery to several sinks in slot order, argument encoding, the stop rules of the
// request events, the abort answer, unadvised slots, and firing from a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/manager.h"
#include "platform/threads.h"
#include "results/fileinfo.h"
#include "tests/engine/function_job.h"
#include "tests/support/com_objects.h"
#include "tests/engine/standin.h"

namespace {

// What a sink saw of one event: the dispid, the thread and the arguments in declaration order.
struct Seen {
    DISPID id;
    // The thread on which Invoke ran, which tells delivery from a worker apart from delivery on
    // the test's own thread.
    DWORD thread;
    // One entry per argument, as in longs, so the position in either vector is the position of the
    // parameter.
    std::vector<VARTYPE> types;
    std::vector<LONG> longs;  // VT_I4 values, in declaration order (others 0)
    std::u16string text;      // the first VT_BSTR argument
    // Tells a null string from an empty one, since text is empty for both.
    bool nullText = false;
};

// A host's event receiver. Each call is noted in a journal shared by the sinks, under the sink's
// name, and then passed to an optional action that plays the host's answer. The object is owned by
// the test and not by its reference count, so refs can be read to see whether the manager still
// holds it.
class Sink final : public StackObject<IDispatch> {
public:
    // The interfaces listed here are the ones QueryInterface answers; tests narrow them through
    // the answers member.
    explicit Sink(std::vector<std::pair<int, Seen>>* journal, int name)
        : StackObject({IDispatch::iid, _IPOLTFonolixManagerEvents::iid}), journal_(journal), name_(name) {}
    // Runs inside Invoke with the arguments as they arrived (last parameter first).
    std::function<void(DISPPARAMS*)> action;
    // Handed back to the manager after the call was noted and the action has run, so a failing
    // sink still leaves its trace.
    HRESULT invokeResult = S_OK;

    // The expectations at the top hold for each event: a plain method call with positional
    // arguments, the user default locale, a place for the result, and no interest in exception
    // details or argument errors.
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        EXPECT_TRUE(IsEqualIID(riid, IID_NULL));
        EXPECT_EQ(lcid, 0x400u);
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(params->cNamedArgs, 0u);
        EXPECT_EQ(excep, nullptr);
        EXPECT_EQ(argErr, nullptr);
        EXPECT_NE(result, nullptr);
        Seen seen{id, GetCurrentThreadId(), {}, {}, {}, false};
        bool textSeen = false;
        // Automation passes arguments last to first, so counting down restores declaration order.
        // With three arguments the loop visits 2, 1 and 0; testing before the decrement keeps the
        // unsigned index from wrapping.
        for (UINT i = params->cArgs; i-- > 0;) {
            const VARIANT& v = params->rgvarg[i];
            seen.types.push_back(v.vt);
            seen.longs.push_back(v.vt == VT_I4 ? v.lVal : 0);
            if (v.vt == VT_BSTR && !textSeen) {
                textSeen = true;
                seen.nullText = v.bstrVal == nullptr;
                // The length comes from the string's own prefix, so embedded zeros would be kept.
                if (v.bstrVal) seen.text.assign(v.bstrVal, SysStringLen(v.bstrVal));
            }
        }
        {
            // The lock covers the journal entry alone. The action runs after it is released, and
            // by then the entry is in place, so an action may look at journal.back() to learn
            // which event it is serving.
            std::lock_guard<std::mutex> guard(journalLock);
            journal_->push_back({name_, seen});
        }
        if (action) action(params);
        if (result) {
            result->vt = VT_I4;
            result->lVal = 99;  // not looked at
        }
        return invokeResult;
    }
    // One lock for all sinks, because they write to the same journal and a worker may be the one
    // calling.
    static inline std::mutex journalLock;

private:
    // Not owned. Sharing one journal is what makes the order of calls across sinks visible.
    std::vector<std::pair<int, Seen>>* journal_;
    int name_;
};

// A fingerprint object a host might hand back.
class FakeFingerprint final : public StackObject<IPoltFonolixFingerprint> {
public:
    // It answers IDispatch but not the tag interface, so it can serve both as a valid fingerprint
    // and as a wrong object in place of a tag.
    FakeFingerprint() : StackObject({IDispatch::iid, IFingerprintImpl::iid, IPoltFonolixFingerprint::iid}) {}
    STDMETHODIMP SetFPData(char*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Type(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Signature(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Channels(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SampleRate(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SampleSize(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Offset(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Duration(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Units(BSTR*) override { return E_NOTIMPL; }
};

// Writes `object` (with a reference) through the [out] object argument, the second parameter.
void Supply(DISPPARAMS* params, IDispatch* object) {
    // In the reversed array the second parameter sits at cArgs - 2, which is index 1 for the three
    // arguments of the request events.
    VARIANT& out = params->rgvarg[params->cArgs - 2];
    ASSERT_EQ(out.vt, VT_BYREF | VT_DISPATCH);
    // An [out] object carries a reference that the receiver must release, so one is added before
    // the pointer is written.
    object->AddRef();
    *out.ppdispVal = object;
}

void SetAbort(DISPPARAMS* params, LONG value) {
    VARIANT& out = params->rgvarg[0];  // Abort is always the last parameter
    // Checking the type first avoids writing through a union member that the event did not fill.
    ASSERT_EQ(out.vt, VT_BYREF | VT_I4);
    *out.plVal = value;
}

// Holds a manager with its connection point, the sinks advised on it and their common journal. The
// manager is not initialised here, and events are delivered all the same; a test that needs a
// working ShouldAbort initialises it itself.
class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandIn::Get().Reset();
        ASSERT_EQ(CreateManagerObject(nullptr, IPOLTFonolixManager3::iid, reinterpret_cast<void**>(&manager)), S_OK);
        ASSERT_EQ(manager->QueryInterface(IConnectionPointContainer::iid, reinterpret_cast<void**>(&container)), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(_IPOLTFonolixManagerEvents::iid, &point), S_OK);
    }
    // This runs before the fixture's members are destroyed, so the sinks still exist while the
    // manager is released with some of them still advised.
    void TearDown() override {
        point->Release();
        container->Release();
        manager->Release();
    }
    // The fixture owns the sink, and the returned pointer is for setting its action or result. The
    // cookie is handed out on request, for tests that unadvise.
    Sink* AddSink(int name, DWORD* cookie = nullptr) {
        sinks.push_back(std::make_unique<Sink>(&journal, name));
        DWORD c = 0;
        EXPECT_EQ(point->Advise(sinks.back().get(), &c), S_OK);
        if (cookie) *cookie = c;
        return sinks.back().get();
    }
    // Firing is not part of the public interface, so the tests reach it through the implementing
    // class.
    ManagerEvents& Events() { return static_cast<CPOLTFonolixManager*>(manager)->Events(); }
    // Names of the sinks in the order they were called, across all events since the journal was
    // last cleared.
    std::vector<int> Order() {
        std::vector<int> names;
        for (auto& entry : journal) names.push_back(entry.first);
        return names;
    }

    IPOLTFonolixManager3* manager = nullptr;
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    // The sinks live on the heap because the manager keeps their addresses, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<std::pair<int, Seen>> journal;
};

// With nobody listening, the object outputs stay null and the abort flag keeps the caller's 0.
TEST_F(EventsTest, WithoutSinksEveryEventIsANoOp) {
    LONG abort = 0;
    Ref<IPoltTag> tag;
    Events().Fire_GetTag(u"a.mp3", &tag, &abort);
    EXPECT_EQ(tag.p, nullptr);
    Ref<IPoltFonolixFingerprint> fp;
    Events().Fire_GetFingerprint(u"a.mp3", &fp, &abort);
    EXPECT_EQ(fp.p, nullptr);
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"a.mp3", &abort);
    EXPECT_EQ(abort, 0);
}

TEST_F(EventsTest, StatusEventsReachEverySinkInSlotOrder) {
    AddSink(1);
    AddSink(2);
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpWaveForm, u"C:\\m\\a.mp3", &abort);
    ASSERT_EQ(Order(), (std::vector<int>{1, 2}));
    const Seen& seen = journal[0].second;
    EXPECT_EQ(seen.id, DISPID_TrackIDStatusUpdate);
    // The abort flag travels by reference, so a sink can write its answer into it.
    EXPECT_EQ(seen.types, (std::vector<VARTYPE>{VT_I4, VT_BSTR, VT_BYREF | VT_I4}));
    EXPECT_EQ(seen.longs[0], STATUS_FONOLIX_LookingUpWaveForm);
    EXPECT_EQ(seen.text, u"C:\\m\\a.mp3");
}

// The six counters are given different values, so two swapped arguments would show. Null objects
// must still arrive as VT_DISPATCH and keep their position.
TEST_F(EventsTest, ArgumentsArriveInDeclarationOrderForEveryEvent) {
    AddSink(1);
    Ref<CPoltFileInfo> info;
    CPoltFileInfo::Create(&info);
    LONG abort = 0;
    auto& e = Events();
    e.Fire_AlbumIDStatusUpdate(STATUS_ALBUMID_Querying, u"f", 3, 9, &abort);
    e.Fire_TrackIDComplete(3, info, nullptr);
    e.Fire_AlbumIDComplete(2, nullptr, nullptr);
    e.Fire_LibraryIDListStarted(nullptr, 1, 2, 3, 4, 5, 6, &abort);
    e.Fire_LibraryIDListComplete(nullptr, 1, 2, 3, 4, 5, 6, &abort);
    e.Fire_LibraryIDComplete(1, 2, 3, 4, 5, 6);
    e.Fire_GetFingerprintInfo(u"f", info, &abort);
    e.Fire_GetTagInfo(u"f", info, &abort);

    // The ids are written as numbers, so a changed constant shows up here. In the last column a 0
    // also stands for an argument that is not a VT_I4: the first row reads status, string, 3, 9,
    // abort reference. The completion events 3, 4 and 9 carry no abort flag.
    struct Expected {
        DISPID id;
        std::vector<VARTYPE> types;
        std::vector<LONG> longs;
    } expected[] = {
        {2, {VT_I4, VT_BSTR, VT_I4, VT_I4, VT_BYREF | VT_I4}, {STATUS_ALBUMID_Querying, 0, 3, 9, 0}},
        {3, {VT_I4, VT_DISPATCH, VT_DISPATCH}, {3, 0, 0}},
        {4, {VT_I4, VT_DISPATCH, VT_DISPATCH}, {2, 0, 0}},
        {7, {VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_BYREF | VT_I4}, {0, 1, 2, 3, 4, 5, 6, 0}},
        {8, {VT_DISPATCH, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_BYREF | VT_I4}, {0, 1, 2, 3, 4, 5, 6, 0}},
        {9, {VT_I4, VT_I4, VT_I4, VT_I4, VT_I4, VT_I4}, {1, 2, 3, 4, 5, 6}},
        {10, {VT_BSTR, VT_DISPATCH, VT_BYREF | VT_I4}, {0, 0, 0}},
        {11, {VT_BSTR, VT_DISPATCH, VT_BYREF | VT_I4}, {0, 0, 0}},
    };
    // The loop below indexes the expected rows by journal position, so the sizes must agree before
    // it starts.
    ASSERT_EQ(journal.size(), std::size(expected));
    for (size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i].second.id, expected[i].id);
        EXPECT_EQ(journal[i].second.types, expected[i].types) << expected[i].id;
        EXPECT_EQ(journal[i].second.longs, expected[i].longs) << expected[i].id;
    }
}

// A missing file name keeps its string type with a null pointer inside; it is neither dropped nor
// turned into an empty string.
TEST_F(EventsTest, NullFileNameArrivesAsANullString) {
    AddSink(1);
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_CheckForAbort, nullptr, &abort);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].second.types[1], VT_BSTR);
    EXPECT_TRUE(journal[0].second.nullText);
}

TEST_F(EventsTest, AbortReachesTheCallerAndLaterSinksStillGetTheEvent) {
    Sink* first = AddSink(1);
    AddSink(2);
    LONG seenBySecond = -1;
    // The first sink answers with an abort, which does not end the delivery of a status event.
    first->action = [](DISPPARAMS* p) { SetAbort(p, 1); };
    // The abort flag is the last parameter and so the first array element; the second sink reads
    // there what the first one wrote.
    sinks[1]->action = [&](DISPPARAMS* p) { seenBySecond = *p->rgvarg[0].plVal; };
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(abort, 1);
    EXPECT_EQ(seenBySecond, 1) << "one argument array serves every sink";
    // A manager that is not initialised reads as an abort whatever the host answered.
    EXPECT_TRUE(static_cast<CPOLTFonolixManager*>(manager)->ShouldAbort(0));
}

// A request event is over once it has its answer, so the second sink is not even called. The
// caller receives the very object the first sink supplied.
TEST_F(EventsTest, GetTagStopsAtTheFirstSinkThatSuppliesATag) {
    Ref<IPoltTag> tag(StandIn::Get().NewTag());
    Sink* first = AddSink(1);
    AddSink(2);
    first->action = [&](DISPPARAMS* p) { Supply(p, tag); };
    LONG abort = 0;
    Ref<IPoltTag> got;
    Events().Fire_GetTag(u"f", &got, &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1}));
    EXPECT_EQ(got.p, tag.p);
}

// The argument's type allows any IDispatch, so the manager has to ask the object for the tag
// interface. On refusal it releases the object, empties the argument and goes on to the next sink.
TEST_F(EventsTest, AnObjectThatIsNotATagCountsAsNone) {
    FakeFingerprint notATag;
    Ref<IPoltTag> tag(StandIn::Get().NewTag());
    Sink* first = AddSink(1);
    Sink* second = AddSink(2);
    first->action = [&](DISPPARAMS* p) { Supply(p, &notATag); };
    second->action = [&](DISPPARAMS* p) {
        EXPECT_EQ(*p->rgvarg[1].ppdispVal, nullptr) << "the refused object is gone";
        Supply(p, tag);
    };
    LONG abort = 0;
    Ref<IPoltTag> got;
    Events().Fire_GetTag(u"f", &got, &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(got.p, tag.p);
    // Back to the one reference the object starts with, so the one added by Supply is gone.
    EXPECT_EQ(notATag.refs.load(), 1u) << "the refused object was released";
}

TEST_F(EventsTest, GetFingerprintHandsOverOneReference) {
    FakeFingerprint fp;
    Sink* first = AddSink(1);
    AddSink(2);
    first->action = [&](DISPPARAMS* p) { Supply(p, &fp); };
    LONG abort = 0;
    // A raw pointer is used so that the references can be counted without a wrapper in between.
    IPoltFonolixFingerprint* got = nullptr;
    Events().Fire_GetFingerprint(u"f", &got, &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1}));
    EXPECT_EQ(got, &fp);
    // One reference is the object's own and one is the caller's. A third would mean that the
    // reference from Supply was left behind when the result was converted.
    EXPECT_EQ(fp.refs.load(), 2u);
    got->Release();
}

// In the info events the sink fills the file info it is given and supplies no object through an
// argument, so delivery must stop by looking into the file info after a call. Sink 2 fills it, and
// sink 3 must not be called.
TEST_F(EventsTest, InfoEventsStopOnceTheFileInfoHoldsTheObject) {
    Ref<CPoltFileInfo> info;
    CPoltFileInfo::Create(&info);
    Ref<IPoltTag> tag(StandIn::Get().NewTag());
    FakeFingerprint fp;
    for (int i = 1; i <= 3; ++i) AddSink(i);
    sinks[1]->action = [&](DISPPARAMS* p) {
        IPoltFileInfo* target = nullptr;
        // The file info is the second of three parameters, index 1 in the reversed array. The
        // query adds a reference, which is given back at the end of the action.
        p->rgvarg[1].pdispVal->QueryInterface(IPoltFileInfo::iid, reinterpret_cast<void**>(&target));
        if (journal.back().second.id == DISPID_GetTagInfo) target->put_Tag(tag);
        else target->put_Fingerprint(&fp);
        target->Release();
    };
    LONG abort = 0;
    Events().Fire_GetTagInfo(u"f", info, &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    journal.clear();
    // The file info already holds a tag from the first event, but that does not answer this one:
    // sink 1 is still asked, and sink 2 supplies the fingerprint.
    Events().Fire_GetFingerprintInfo(u"f", info, &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    // The fingerprint is a local declared after the file info and is destroyed before it, so the
    // file info must let go of it here.
    info->put_Fingerprint(nullptr);
}

TEST_F(EventsTest, UnadvisedSlotsAreSkippedAndReused) {
    DWORD c1 = 0, c2 = 0, c3 = 0;
    AddSink(1, &c1);
    AddSink(2, &c2);
    AddSink(3, &c3);
    EXPECT_NE(c1, c2);
    EXPECT_EQ(point->Unadvise(c2), S_OK);
    // The manager's reference is dropped at once, leaving the one the sink starts with.
    EXPECT_EQ(sinks[1]->refs.load(), 1u);
    // A cookie is good for one Unadvise. The same error answers 0, which is not a cookie, and a
    // number beyond the slots.
    EXPECT_EQ(point->Unadvise(c2), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point->Unadvise(77), CONNECT_E_NOCONNECTION);

    // The emptied slot is passed over.
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3}));

    DWORD c4 = 0;
    AddSink(4, &c4);
    EXPECT_EQ(c4, c2) << "the first free slot is taken again";
    journal.clear();
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    // Sink 4 was advised last but sits in the slot of sink 2, and delivery follows the slots.
    EXPECT_EQ(Order(), (std::vector<int>{1, 4, 3}));

    IEnumConnections* connections = nullptr;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[4];
    ULONG fetched = 0;
    // Four are asked for and three exist, which the enumerator reports as S_FALSE together with
    // the number delivered.
    EXPECT_EQ(connections->Next(4, data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    // Each delivered entry carries a reference that the caller has to give back.
    for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();
    connections->Release();
}

TEST_F(EventsTest, SinksMustTakeEventsThroughIDispatch) {
    Sink* plain = AddSink(1);  // answers the event interface
    Sink dispatchOnly(&journal, 2);
    // Leaves a sink that does not know the event interface and can still be called through
    // IDispatch.
    dispatchOnly.answers = {IDispatch::iid};
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(&dispatchOnly, &cookie), S_OK);
    EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
    // Without a place for the cookie the sink is refused and not added, so it receives the event
    // below once and not twice.
    EXPECT_EQ(point->Advise(plain, nullptr), E_POINTER);
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    // This sink is a local and the manager outlives it, so it must be taken off before the test
    // ends. The literal names the second slot, because the variable was also passed to the failed
    // call above.
    point->Unadvise(2);
}

// Either interface is enough. A sink that answers neither is refused, even if it offers some other
// interface.
TEST_F(EventsTest, ASinkIsTakenByTheEventInterfaceOrByIDispatch) {
    struct Case {
        std::vector<IID> answers;
        HRESULT expected;
    } cases[] = {
        {{_IPOLTFonolixManagerEvents::iid, IDispatch::iid}, S_OK},
        {{_IPOLTFonolixManagerEvents::iid}, S_OK},
        {{IDispatch::iid}, S_OK},
        {{}, CONNECT_E_CANNOTCONNECT},
        {{IConnectionPoint::iid}, CONNECT_E_CANNOTCONNECT},
    };
    for (const Case& c : cases) {
        journal.clear();
        Sink sink(&journal, 1);
        sink.answers = c.answers;
        // A start value other than 0 shows that a refused Advise writes the 0 checked below.
        DWORD cookie = 77;
        EXPECT_EQ(point->Advise(&sink, &cookie), c.expected);
        LONG abort = 0;
        Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
        if (SUCCEEDED(c.expected)) {
            // The cookie is 1 in each accepted round because the slot was freed by the round
            // before.
            EXPECT_EQ(cookie, 1u);
            EXPECT_EQ(Order(), (std::vector<int>{1}));
            EXPECT_EQ(point->Unadvise(cookie), S_OK);
        } else {
            EXPECT_EQ(cookie, 0u);
            EXPECT_TRUE(journal.empty());
        }
        // Accepted and unadvised or refused, the sink ends with its own single reference, so the
        // queries made by Advise leave nothing behind.
        EXPECT_EQ(sink.refs.load(), 1u);
    }
}

// Ten sinks get the cookies 1 to 10. Removing the third and the ninth must not shift the others,
// because their hosts still hold the old cookies.
TEST_F(EventsTest, ManySinksKeepTheirCookiesAndTheirOrderAsTheArrayGrows) {
    std::vector<DWORD> cookies(10);
    for (int i = 0; i < 10; ++i) AddSink(i + 1, &cookies[i]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cookies[i], static_cast<DWORD>(i + 1)) << "the cookie names the slot";
    EXPECT_EQ(point->Unadvise(cookies[2]), S_OK);
    EXPECT_EQ(point->Unadvise(cookies[8]), S_OK);
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 10}));
    DWORD again = 0;
    AddSink(11, &again);
    // Two slots are free, and the lower one is taken first: the new sink gets cookie 3, not 9.
    EXPECT_EQ(again, cookies[2]);
    // Cookie 9 is left out because its slot is still empty, while 3 now belongs to the sink just
    // added.
    for (DWORD c : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u}) EXPECT_EQ(point->Unadvise(c), S_OK) << c;
}

// The result of Invoke is ignored: the next sink is still called and an error does not count as an
// abort.
TEST_F(EventsTest, AFailingSinkChangesNothing) {
    Sink* failing = AddSink(1);
    AddSink(2);
    failing->invokeResult = DISP_E_MEMBERNOTFOUND;
    LONG abort = 0;
    Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"f", &abort);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(abort, 0);
}

// The container knows the event interface and no other, and the point leads back to the same
// container. Asking the enumerator for two points yields one, with S_FALSE.
TEST_F(EventsTest, TheContainerOffersOnePoint) {
    IConnectionPoint* other = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(IDispatch::iid, &other), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(other, nullptr);
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_TRUE(IsEqualIID(iid, _IPOLTFonolixManagerEvents::iid));
    IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(point->GetConnectionPointContainer(&back), S_OK);
    EXPECT_EQ(back, container);
    back->Release();

    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* found[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(2, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(found[0], point);
    found[0]->Release();
    points->Release();
}

// Body of the worker. It asks ShouldAbort before each event, so an abort given in one event
// prevents the next, and the limit of 20 ends the loop if none comes.
DWORD FireFromWorker(void* arg) {
    // The void pointer must have been made from this same class; a pointer to one of its
    // interfaces could have another address.
    auto* manager = static_cast<CPOLTFonolixManager*>(arg);
    LONG abort = 0;
    for (int i = 0; i < 20 && !manager->ShouldAbort(abort); ++i)
        manager->Events().Fire_TrackIDStatusUpdate(STATUS_FONOLIX_LookingUpText, u"worker", &abort);
    return 0;
}

TEST_F(EventsTest, EventsOfAWorkerArriveOnItsThreadAndStopOnShutdown) {
    Sink* sink = AddSink(1);
    // Counted on the worker and read by the test's thread.
    std::atomic<int> calls{0};
    sink->action = [&](DISPPARAMS* p) {
        if (++calls == 5) SetAbort(p, 1);
    };
    Ref<IPoltControl> control(StandIn::Get().NewControl());
    // Needed before the worker starts, because a manager that is not initialised reads as aborted
    // and the loop would end without an event.
    ASSERT_EQ(manager->Initialize(control), S_OK);
    auto* impl = static_cast<CPOLTFonolixManager*>(manager);
    ASSERT_EQ(impl->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(impl, FireFromWorker, impl)), S_OK);
    // Once the worker has ended, the journal can be read here without the lock.
    impl->WaitForWorkerThreads();
    // The fifth event sets the abort flag and the check before the sixth ends the loop, well short
    // of 20.
    EXPECT_EQ(calls.load(), 5);
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal[0].second.thread, GetCurrentThreadId());
    manager->Shutdown();

    journal.clear();
    // A worker can still be started after Shutdown, but its first ShouldAbort already says stop,
    // so no event is fired.
    ASSERT_EQ(impl->StartWorkerThread(WorkerKind::TrackID, MakeFunctionJob(impl, FireFromWorker, impl)), S_OK);
    impl->WaitForWorkerThreads();
    EXPECT_TRUE(journal.empty()) << "a manager that was shut down reads as aborted";
}

}  // namespace
