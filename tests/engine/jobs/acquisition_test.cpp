// Tag and fingerprint acquisition: each source in order, each tried once per record, the host's
// objects of the wrong interface, and an abort at each request event.
#include "engine/jobs/acquisition.h"

#include <gtest/gtest.h>

#include "fingerprint/fingerprint.h"
#include "platform/threads.h"
#include "tests/engine/jobs/job_fixture.h"

using platform::ComPtr;

namespace {

// Adds to the job fixture a readable waveform file and one file name whose tag can be read without
// the host. The tests build a record, pass it to EnsureTag or EnsureFingerprint, and then compare
// the return code, the sink's journal of events and what the record holds afterwards.
class AcquisitionTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        wavPath = TestWavPath();
        // unknown.mp3 gets no such entry, so a read of it is counted but yields no tag, and the
        // search goes on to the host.
        FileTag(u"listed.mp3", u"Title", u"Internal");
    }
    LONG ReadCalls() { return CallCount(STANDIN_READ_FROM_FILE); }
    std::u16string wavPath;
};

TEST_F(AcquisitionTest, TagFromEachSourceInOrderAndOnlyOnce) {
    // kInfo sets the tag while GetTagInfo is handled, kGetTag answers the later GetTag request,
    // and kWrongObject answers GetTag with an object that is not a tag.
    enum Host { kNone, kInfo, kGetTag, kWrongObject };
    struct Case {
        const char* name;
        LONG options;
        const char16_t* file;
        Host host;
        const char* events;
        const char16_t* title;  // of the tag obtained; null for none
        // A read that finds nothing still counts as 1; 0 means the options left the internal read
        // out.
        LONG reads;
    } cases[] = {
        {"internal read", 0x3310, u"listed.mp3", kGetTag, "", u"Internal", 1},
        {"host stores it on the record", 0x3310, u"unknown.mp3", kInfo, "GTI", u"Info", 1},
        {"host hands it out", 0x3310, u"unknown.mp3", kGetTag, "GTI GT", u"Get", 1},
        {"host hands out no tag object", 0x3310, u"unknown.mp3", kWrongObject, "GTI GT", nullptr, 1},
        {"host gives nothing", 0x3310, u"unknown.mp3", kNone, "GTI GT", nullptr, 1},
        {"only the host asked", FONOLIX_GET_TAG_FROM_APP | 0x10, u"listed.mp3", kGetTag, "GTI GT", u"Get", 0},
        {"only the internal read", FONOLIX_GET_TAG_INTERNAL | 0x10, u"unknown.mp3", kGetTag, "", nullptr, 1},
        {"no source", 0x10, u"listed.mp3", kGetTag, "", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        // The read count adds up across cases unless the log is cleared, so c.reads would not hold
        // from the second case on.
        standin->Test()->ClearCallLog();
        // The two titles differ so that the title found on the record tells which of the host's
        // answers was used.
        ComPtr<IPoltTag> info = Tag(u"", u"Info"), get = Tag(u"", u"Get");
        sink.tagForInfo = c.host == kInfo ? info : nullptr;
        // The wrong object is the sink itself: a valid IDispatch that has no IPoltTag. EnsureTag
        // must treat it like no answer and still return S_OK.
        sink.tagForGetTag = c.host == kGetTag ? ComPtr<IDispatch>(get.Get())
                            : c.host == kWrongObject ? ComPtr<IDispatch>(static_cast<IDispatch*>(&sink))
                                                     : nullptr;
        ComPtr<CPoltFileInfo> record = Record(c.file);
        EXPECT_EQ(EnsureTag(*job, record.Get(), c.options), S_OK);
        EXPECT_EQ(sink.JournalText(), c.events);
        EXPECT_EQ(ReadCalls(), c.reads);
        ComPtr<IPoltTag> tag, orig;
        record->get_Tag(&tag);
        record->get_OrigTag(&orig);
        EXPECT_EQ(tag.Get() != nullptr, c.title != nullptr);
        if (c.title) {
            EXPECT_EQ(TextOf(tag.Get(), &IPoltTag::get_Title), c.title);
        }
        // Tag and OrigTag are one object, not two equal ones. In the cases without a tag both are
        // null, so the comparison holds there too.
        EXPECT_EQ(orig.Get(), tag.Get());
        // Served once: a second call asks nobody.
        EXPECT_EQ(EnsureTag(*job, record.Get(), c.options), S_OK);
        // This also covers the cases that found no tag: a search without result counts as done and
        // is not repeated.
        EXPECT_EQ(sink.JournalText(), c.events);
        EXPECT_EQ(ReadCalls(), c.reads);
    }
    // The last case is a kGetTag one, so the sink still holds its tag object here.
    sink.tagForGetTag = nullptr;
    sink.tagForInfo = nullptr;
}

TEST_F(AcquisitionTest, AHostTagBecomesTheOrigTagWithoutAnyRequest) {
    ComPtr<CPoltFileInfo> record = Record(u"unknown.mp3");
    ComPtr<IPoltTag> tag = Tag(u"A", u"Mine");
    record->put_Tag(tag.Get());
    // The same options make the first test read the file and ask the host. The empty journal and
    // the zero reads below therefore come from the tag already on the record.
    EXPECT_EQ(EnsureTag(*job, record.Get(), 0x3310), S_OK);
    ComPtr<IPoltTag> orig;
    record->get_OrigTag(&orig);
    EXPECT_EQ(orig.Get(), tag.Get());
    EXPECT_EQ(sink.JournalText(), "");
    EXPECT_EQ(ReadCalls(), 0);
}

TEST_F(AcquisitionTest, FingerprintFromEachSourceInOrderAndOnlyOnce) {
    enum Host { kNone, kInfo, kGet, kWrongObject };
    struct Case {
        const char* name;
        LONG options;
        // False selects a path that does not exist, so the internal fingerprint fails and the
        // host's turn comes.
        bool realFile;
        Host host;
        const char* events;
        // 1 and 2 are told apart by object identity: the host's fingerprint is hostFp itself,
        // while an internal one is some other non-null object.
        int expect;  // 0 none, 1 internal, 2 the host's
    } cases[] = {
        {"internal fingerprint", 0x3310, true, kGet, "S10", 1},
        {"host stores it on the record", 0x3310, false, kInfo, "S10 GFI", 2},
        {"host hands it out", 0x3310, false, kGet, "S10 GFI GF", 2},
        {"host hands out no fingerprint object", 0x3310, false, kWrongObject, "S10 GFI GF", 0},
        {"only the host asked", FONOLIX_GET_FP_FROM_APP | 0x10, true, kGet, "S10 GFI GF", 2},
        {"only internal, unreadable file", FONOLIX_GET_FP_INTERNAL | 0x10, false, kGet, "S10", 0},
        {"no waveform queries", 0x3310 | FONOLIX_DISABLE_WF_QUERIES, true, kGet, "", 0},
    };
    ComPtr<IPoltFonolixFingerprint> hostFp = WavFingerprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        sink.fingerprintForInfo = c.host == kInfo ? hostFp : nullptr;
        // Here the wrong object is a tag, which is an IDispatch without the fingerprint interface.
        sink.fingerprintForGet = c.host == kGet ? ComPtr<IDispatch>(hostFp.Get())
                                 : c.host == kWrongObject ? ComPtr<IDispatch>(Tag(u"", u"").Get())
                                                          : nullptr;
        ComPtr<CPoltFileInfo> record = Record(c.realFile ? wavPath.c_str() : u"/missing/none.wav");
        EXPECT_EQ(EnsureFingerprint(*job, record.Get(), c.options), S_OK);
        // S10 comes first even when the host is the one source allowed. With waveform queries
        // disabled not even S10 is fired.
        EXPECT_EQ(sink.JournalText(), c.events);
        ComPtr<IPoltFonolixFingerprint> fp;
        record->get_Fingerprint(&fp);
        EXPECT_EQ(fp.Get() != nullptr, c.expect != 0);
        EXPECT_EQ(fp.Get() == hostFp.Get(), c.expect == 2);
        EXPECT_EQ(EnsureFingerprint(*job, record.Get(), c.options), S_OK);
        EXPECT_EQ(sink.JournalText(), c.events);
    }
    sink.fingerprintForGet = nullptr;
    sink.fingerprintForInfo = nullptr;
}

TEST_F(AcquisitionTest, AnAbortAtEachRequestEndsItAndIsNotAskedAgain) {
    struct Case {
        const char* name;
        bool tag;
        // Position of the aborted event, counted from 0 within one case: for a fingerprint 0 is
        // S10, 1 is GFI and 2 is GF.
        int abortAt;
        LONG abortValue;
        const char* events;
    } cases[] = {
        {"GetTagInfo", true, 0, 1, "GTI"},
        {"GetTag", true, 1, 1, "GTI GT"},
        {"GetTag, any non-zero answer", true, 1, 2, "GTI GT"},
        {"status 10", false, 0, 1, "S10"},
        {"GetFingerprintInfo", false, 1, 1, "S10 GFI"},
        {"GetFingerprint", false, 2, 1, "S10 GFI GF"},
    };
    ComPtr<IPoltFonolixFingerprint> hostFp = WavFingerprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        sink.abortAt = c.abortAt;
        sink.abortValue = c.abortValue;
        // What the host hands out together with its abort is not kept.
        sink.tagForGetTag = ComPtr<IDispatch>(Tag(u"", u"Get").Get());
        sink.fingerprintForGet = ComPtr<IDispatch>(hostFp.Get());
        // Neither source inside the engine can serve this path, so the search runs on until it
        // meets the abort.
        ComPtr<CPoltFileInfo> record = Record(u"/missing/none.mp3");
        HRESULT hr = c.tag ? EnsureTag(*job, record.Get(), 0x3310) : EnsureFingerprint(*job, record.Get(), 0x3310);
        EXPECT_EQ(hr, E_ABORT);
        EXPECT_EQ(sink.JournalText(), c.events);
        ComPtr<IPoltTag> tag;
        ComPtr<IPoltFonolixFingerprint> fp;
        record->get_Tag(&tag);
        record->get_Fingerprint(&fp);
        EXPECT_EQ(tag.Get(), nullptr);
        EXPECT_EQ(fp.Get(), nullptr);
        // No event has position -1, so the host would now let everything pass. The second call
        // still fires nothing and returns S_OK with the record empty, because the aborted search
        // is marked as done.
        sink.abortAt = -1;
        hr = c.tag ? EnsureTag(*job, record.Get(), 0x3310) : EnsureFingerprint(*job, record.Get(), 0x3310);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(sink.JournalText(), c.events);
    }
    sink.tagForGetTag = nullptr;
    sink.fingerprintForGet = nullptr;
}

TEST_F(AcquisitionTest, AShutDownManagerAbortsAtTheFirstRequest) {
    // After the shutdown each search fires its first event, GTI or S10, and then ends with E_ABORT
    // although the host asked for no abort.
    manager->Shutdown();
    ComPtr<CPoltFileInfo> record = Record(u"/missing/none.mp3");
    EXPECT_EQ(EnsureTag(*job, record.Get(), 0x3310), E_ABORT);
    EXPECT_EQ(EnsureFingerprint(*job, record.Get(), 0x3310), E_ABORT);
    EXPECT_EQ(sink.JournalText(), "GTI S10");
}

TEST_F(AcquisitionTest, ARecordBeingServedByAnotherThreadIsWaitedFor) {
    // The other thread holds the tag mutex as a prefetch thread would while it reads the tag.
    ComPtr<CPoltFileInfo> record = Record(u"listed.mp3");
    // A timeout of 0 demands that the mutex is free now. This thread then owns it and has to be
    // the one that releases it.
    ASSERT_EQ(WaitForSingleObject(Manager().TagMutex, 0), WAIT_OBJECT_0);
    struct Arg {
        const Job* job;
        CPoltFileInfo* record;
        // Starts as E_FAIL, so S_OK at the end can only have been written by the thread.
        HRESULT hr;
    } arg{job.get(), record.Get(), E_FAIL};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* a = static_cast<Arg*>(p);
            a->hr = EnsureTag(*a->job, a->record, 0x3310);
            return 0;
        },
        &arg, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The timeout is the expected outcome: the thread is still held up in EnsureTag after 100 ms.
    EXPECT_EQ(WaitForSingleObject(thread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    // The tag must be on the record before the mutex is released. In the other order the waiting
    // thread could find no tag and read listed.mp3 itself, and the read count would be 1.
    record->put_Tag(Tag(u"", u"Prefetched").Get());  // sets TagObtained
    ReleaseMutex(Manager().TagMutex);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(arg.hr, S_OK);
    EXPECT_EQ(ReadCalls(), 0);  // the waiting thread found the work done
}

}  // namespace
