/*
 * Exercises the fingerprinter and fingerprint objects through their COM interfaces, from audio to
 * finished texts. A stream goes through BeginAudioStream, writes and EndAudioStream; a WAV file
 * takes the shorter way through GetFileFingerprint and must give the same signature. Fingerprints
 * are then read with Read, sealed into text and opened again, with damaged and incomplete inputs
 * in between. Stream state lives in the fingerprinter, so the order of calls on one object
 * matters. The last tests fix what binary and late-bound callers depend on: vtable slots,
 * identifiers and method names.
 */
#include "fingerprint/fingerprinter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fingerprint/fingerprint.h"
#include "foundation/memory.h"
#include "foundation/tagged_text.h"
#include "platform/bstr.h"
#include "platform/text.h"
#include "tests/fingerprint/test_audio.h"

namespace {

using platform::BStr;

class Fingerprinter : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so memory is set up before SetUp creates an
    // object.
    static void SetUpTestSuite() { MemInit(nullptr, nullptr); }
    void SetUp() override {
        ASSERT_EQ(CreateFingerprinterObject(IidOf<IPoltFonolixFingerprinter2>(), reinterpret_cast<void**>(&fp_)), S_OK);
    }
    void TearDown() override {
        // gtest still calls TearDown when the assertion in SetUp has failed, and fp_ is null then.
        if (fp_) fp_->Release();
    }
    IPoltFonolixFingerprinter2* fp_ = nullptr;
};

// The length comes from the BSTR's count, so embedded zeros are kept. Null and empty both give an
// empty string; a test that must tell them apart needs the BSTR itself.
std::u16string Text(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

struct Props {
    std::u16string type, version, signature, channels, rate, size, offset, duration, units;
    // True when the six audio texts came back as null. It is recorded here because the strings
    // above cannot show null, and it stays false in a Props that was not filled by Read.
    bool null_audio = false;
};

// Reads a fingerprint whose data has been parsed. Absent texts are fine, as their getters return
// S_OK with null; a pending or failed fingerprint makes the checks below fail.
Props Read(IPoltFonolixFingerprint* f) {
    Props p;
    BStr b[9];
    EXPECT_EQ(f->get_Type(b[0].Out()), S_OK);
    EXPECT_EQ(f->get_Version(b[1].Out()), S_OK);
    EXPECT_EQ(f->get_Signature(b[2].Out()), S_OK);
    EXPECT_EQ(f->get_Channels(b[3].Out()), S_OK);
    EXPECT_EQ(f->get_SampleRate(b[4].Out()), S_OK);
    EXPECT_EQ(f->get_SampleSize(b[5].Out()), S_OK);
    EXPECT_EQ(f->get_Offset(b[6].Out()), S_OK);
    EXPECT_EQ(f->get_Duration(b[7].Out()), S_OK);
    EXPECT_EQ(f->get_Units(b[8].Out()), S_OK);
    p.type = Text(b[0].Get());
    p.version = Text(b[1].Get());
    p.signature = Text(b[2].Get());
    p.channels = Text(b[3].Get());
    p.rate = Text(b[4].Get());
    p.size = Text(b[5].Get());
    p.offset = Text(b[6].Get());
    p.duration = Text(b[7].Get());
    p.units = Text(b[8].Get());
    p.null_audio = true;
    // Indexes 3 to 8 are channels to units; type, version and signature are left out.
    for (int i = 3; i < 9; ++i) p.null_audio = p.null_audio && b[i].Get() == nullptr;
    return p;
}

const std::vector<uint8_t>& Music() {
    // Kept for the whole run, as several tests use the same 15 seconds.
    static const std::vector<uint8_t> b = ToBytes(MakeMusic(44100, 2, 15 * 44100));
    return b;
}

// Streams in writes of `chunk` bytes until S_FALSE; returns the bytes written.
size_t Stream(IPoltFonolixFingerprinter2* fp, const std::vector<uint8_t>& pcm, size_t chunk) {
    size_t pos = 0;
    while (pos < pcm.size()) {
        size_t n = std::min(chunk, pcm.size() - pos);
        HRESULT hr = fp->WriteAudioData(const_cast<uint8_t*>(pcm.data() + pos), static_cast<LONG>(n));
        // Counted before the result is looked at, so the returned total includes the write that
        // completed the fingerprint.
        pos += n;
        if (hr != S_OK) {
            // S_FALSE is the one accepted reason to stop early. Another code fails the test and
            // still ends the loop.
            EXPECT_EQ(hr, S_FALSE);
            break;
        }
    }
    return pos;
}

BStr WavPath(const char* name, const std::vector<uint8_t>& wav) {
    return BStr(platform::ToUtf16(WriteTempFile(name, wav)));
}

TEST_F(Fingerprinter, AnswersItsInterfacesOnly) {
    const IID* yes[] = {&IidOf<IUnknown>(), &IidOf<IPoltFonolixFingerprinter>(), &IidOf<IPoltFonolixFingerprinter2>()};
    for (const IID* iid : yes) {
        IUnknown* p = nullptr;
        EXPECT_EQ(fp_->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        // The three interfaces share one pointer, so a caller can compare pointers or move between
        // them without adjustment.
        EXPECT_EQ(static_cast<void*>(p), static_cast<void*>(fp_));
        if (p) p->Release();
    }
    // Asking for IDispatch fails on a live object and at creation alike, though the interface
    // offers the dispatch methods itself.
    IUnknown* p = nullptr;
    EXPECT_EQ(fp_->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    EXPECT_EQ(CreateFingerprinterObject(IidOf<IDispatch>(), reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    EXPECT_EQ(CreateFingerprinterObject(IidOf<IUnknown>(), nullptr), E_POINTER);
}

TEST_F(Fingerprinter, Settings) {
    // Names match without regard to case but only as a whole: "length" and "xfixed_length" are
    // near misses that would slip through a substring search. The fixed length of 14210 is the
    // duration in milliseconds that a finished fingerprint reports.
    struct Case {
        const char16_t* name;
        HRESULT hr;
        const char16_t* answer;
    } cases[] = {
        {u"algorithm_name", S_OK, u"Sorvandelle"}, {u"ALGORITHM_VERSION", S_OK, u"1.1"},
        {u"is_fixed_length", S_OK, u"true"},       {u"FIXED_LENGTH", S_OK, u"14210"},
        {u"is_unlimited_length", S_OK, u"false"},  {u"length", POLTFonolix_UnknownSetting, nullptr},
        {u"xfixed_length", POLTFonolix_UnknownSetting, nullptr},
    };
    for (const Case& c : cases) {
        BStr name(c.name), value;
        EXPECT_EQ(fp_->GetSetting(name.Get(), value.Out()), c.hr);
        if (c.answer) {
            EXPECT_EQ(Text(value.Get()), c.answer);
        }
    }
    // The name is a wide text read up to its zero: a BSTR whose count runs past it, and a plain
    // wide buffer with a wrong count in front, both name the setting.
    {
        // 12 letters, a zero and 2 more characters make the count of 15. A comparison by count
        // would not match the name.
        BStr padded(u"fixed_length\0xy", 15);
        BStr answer;
        EXPECT_EQ(fp_->GetSetting(padded.Get(), answer.Out()), S_OK);
        EXPECT_EQ(Text(answer.Get()), u"14210");
        // The count sits in the four bytes before the text, where a BSTR keeps its length in
        // bytes. Read as such, 2 would leave one character, "F", so the lookup can succeed only by
        // reading up to the zero.
        struct {
            uint32_t count = 2;
            char16_t text[16] = u"Fixed_Length";
        } plain;
        BStr answer2;
        EXPECT_EQ(fp_->GetSetting(plain.text, answer2.Out()), S_OK);
        EXPECT_EQ(Text(answer2.Get()), u"14210");
    }
    BStr value;
    // A null name is treated like an unknown one, while a null place for the answer is a pointer
    // error.
    EXPECT_EQ(fp_->GetSetting(nullptr, value.Out()), POLTFonolix_UnknownSetting);
    EXPECT_EQ(fp_->GetSetting(BStr(u"fixed_length").Get(), nullptr), E_POINTER);
    EXPECT_EQ(fp_->SetSetting(BStr(u"anything").Get(), nullptr), S_OK);
}

TEST_F(Fingerprinter, StreamRefusalsAndCodes) {
    uint8_t buf[16] = {};
    // 7 is neither of the values expected of done, so the check for 0 below shows that a call
    // wrote it.
    LONG done = 7;
    EXPECT_EQ(fp_->WriteAudioData(buf, 4), E_FAIL);  // no stream yet
    EXPECT_EQ(fp_->WriteAudioData2(buf, 4, &done), E_FAIL);
    IPoltFonolixFingerprint* out = nullptr;
    EXPECT_EQ(fp_->EndAudioStream(&out), E_FAIL);

    // 768000 is the highest accepted rate and 768001 the first refused one. The negative rows
    // matter because the parameters are signed and would turn into huge values if taken as
    // unsigned. 24 bits are accepted here, although such a stream does not complete.
    struct Case {
        LONG rate, bits, channels;
        HRESULT hr;
    } cases[] = {
        {44100, 4, 2, POLTFonolix_UnsupportedAudioFormat},  {44100, 16, 0, POLTFonolix_UnsupportedAudioFormat},
        {0, 16, 2, POLTFonolix_UnsupportedAudioFormat},      {-44100, 16, 2, POLTFonolix_UnsupportedAudioFormat},
        {768001, 16, 2, POLTFonolix_UnsupportedAudioFormat}, {44100, -16, 2, POLTFonolix_UnsupportedAudioFormat},
        {44100, 16, -2, POLTFonolix_UnsupportedAudioFormat}, {768000, 16, 2, S_OK},
        {8000, 8, 1, S_OK},                                   {44100, 24, 2, S_OK},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fp_->BeginAudioStream(c.rate, c.bits, c.channels), c.hr) << c.rate << " " << c.bits << " " << c.channels;
        if (FAILED(c.hr)) {
            // A refused format opens nothing, so a write fails as it did before any stream.
            EXPECT_EQ(fp_->WriteAudioData(buf, 4), E_FAIL);
        }
    }
    ASSERT_EQ(fp_->BeginAudioStream(44100, 16, 2), S_OK);
    // A negative count is an invalid argument, but a broken frame or a null buffer comes back as
    // E_FAIL, so callers cannot tell those two apart by the code.
    EXPECT_EQ(fp_->WriteAudioData(buf, -4), E_INVALIDARG);
    EXPECT_EQ(fp_->WriteAudioData2(buf, -4, &done), E_INVALIDARG);
    EXPECT_EQ(fp_->WriteAudioData2(buf, 4, nullptr), E_POINTER);
    EXPECT_EQ(fp_->WriteAudioData(buf, 3), E_FAIL);  // not whole frames
    EXPECT_EQ(fp_->WriteAudioData(nullptr, 4), E_FAIL);
    // The refused writes before this one did no harm: the same stream still takes a whole frame.
    EXPECT_EQ(fp_->WriteAudioData2(buf, 4, &done), S_OK);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(fp_->EndAudioStream(nullptr), E_POINTER);
}

TEST_F(Fingerprinter, StreamCompletesAfterAbout14SecondsAndEndsRepeatably) {
    ASSERT_EQ(fp_->BeginAudioStream(44100, 16, 2), S_OK);
    const std::vector<uint8_t>& pcm = Music();
    // Not yet complete after 10 s: EndAudioStream fails and leaves the stream usable.
    ASSERT_EQ(fp_->WriteAudioData(const_cast<uint8_t*>(pcm.data()), 44100 * 4 * 10), S_OK);
    IPoltFonolixFingerprint* early = nullptr;
    // The failed call must also leave the output null, or a caller that releases on non-null would
    // release garbage.
    EXPECT_EQ(fp_->EndAudioStream(&early), E_FAIL);
    EXPECT_EQ(early, nullptr);
    std::vector<uint8_t> rest(pcm.begin() + 44100 * 4 * 10, pcm.end());
    // The rest starts where the first write stopped, since a gap or a repeat would change the
    // signal. The total counts both parts, in bytes from the start of the music.
    size_t written = 44100 * 4 * 10 + Stream(fp_, rest, 4096);
    // The frame that completes the stream ends at byte 626728 * 4 = 2506912. The write holding it
    // is sent whole, so the total may pass that point by less than one chunk of 4096.
    EXPECT_GE(written, 626728u * 4);
    EXPECT_LT(written, 626728u * 4 + 4096);
    LONG done = 0;
    EXPECT_EQ(fp_->WriteAudioData2(const_cast<uint8_t*>(pcm.data()), 4096, &done), S_OK);  // accepted, ignored
    // WriteAudioData2 reports completion through done and keeps returning S_OK, whereas
    // WriteAudioData reports it with S_FALSE.
    EXPECT_EQ(done, 1);

    IPoltFonolixFingerprint* a = nullptr;
    IPoltFonolixFingerprint* b = nullptr;
    ASSERT_EQ(fp_->EndAudioStream(&a), S_OK);
    ASSERT_EQ(fp_->EndAudioStream(&b), S_OK);
    // Each EndAudioStream makes a new object with its own reference, so both have to be released;
    // the contents are equal because the stream stays finished.
    EXPECT_NE(a, b);
    Props pa = Read(a), pb = Read(b);
    EXPECT_EQ(pa.signature, pb.signature);
    EXPECT_EQ(pa.type, u"Sorvandelle");
    EXPECT_EQ(pa.version, u"1.1");
    EXPECT_EQ(pa.channels, u"2");
    EXPECT_EQ(pa.rate, u"44100");
    EXPECT_EQ(pa.size, u"16");
    EXPECT_EQ(pa.offset, u"0");
    EXPECT_EQ(pa.duration, u"14210");
    EXPECT_EQ(pa.units, u"ms");
    a->Release();
    b->Release();
}

// A new stream of the same format reuses the engine: nothing of an abandoned or finished stream
// (samples, frames, skipped silence) may reach the next one.
TEST_F(Fingerprinter, StreamsAfterOthersMatchAFreshFingerprinter) {
    const std::vector<uint8_t>& music = Music();
    std::vector<uint8_t> quiet_start(44100 * 4, 0);  // one second of silence, then other music
    const std::vector<uint8_t> other = ToBytes(MakeMusic(44100, 2, 15 * 44100, 9));
    quiet_start.insert(quiet_start.end(), other.begin(), other.end());
    // Runs one stream from start to end on the given fingerprinter, using at most limit bytes. If
    // the stream does not complete, the Props come back empty, which is what the abandoned run
    // gives.
    auto run = [](IPoltFonolixFingerprinter2* fp, const std::vector<uint8_t>& pcm, size_t limit) {
        EXPECT_EQ(fp->BeginAudioStream(44100, 16, 2), S_OK);
        Stream(fp, std::vector<uint8_t>(pcm.begin(), pcm.begin() + std::min(limit, pcm.size())), 4096);
        IPoltFonolixFingerprint* out = nullptr;
        Props p;
        if (fp->EndAudioStream(&out) == S_OK && out) {
            p = Read(out);
            out->Release();
        }
        return p;
    };
    const Props first = run(fp_, music, SIZE_MAX);
    // Five seconds hold one second of silence and four of music, so the engine is left with a skip
    // count, samples and frames that the next BeginAudioStream has to clear.
    run(fp_, quiet_start, 44100 * 4 * 5);  // abandoned after five seconds
    const Props second = run(fp_, quiet_start, SIZE_MAX);
    const Props again = run(fp_, music, SIZE_MAX);
    // A second object that has seen no other stream gives the reference values.
    IPoltFonolixFingerprinter2* fresh = nullptr;
    ASSERT_EQ(CreateFingerprinterObject(IidOf<IPoltFonolixFingerprinter2>(), reinterpret_cast<void**>(&fresh)), S_OK);
    const Props second_fresh = run(fresh, quiet_start, SIZE_MAX);
    fresh->Release();
    // Two failed runs would also compare equal, both with empty texts, so the first signature must
    // be shown to exist.
    EXPECT_FALSE(first.signature.empty());
    EXPECT_EQ(again.signature, first.signature);
    EXPECT_EQ(again.offset, first.offset);
    EXPECT_EQ(second.signature, second_fresh.signature);
    EXPECT_EQ(second.offset, second_fresh.offset);
    // Proves that the silence was really measured. Without this, the two offsets compared above
    // could agree by both being 0.
    EXPECT_NE(second.offset, u"0");
}

TEST_F(Fingerprinter, TwentyFourBitStreamsNeverComplete) {
    ASSERT_EQ(fp_->BeginAudioStream(44100, 24, 2), S_OK);
    // 6 bytes per frame and 16 seconds, which is longer than the length at which a 16-bit stream
    // completes. Each write must return S_OK and not S_FALSE.
    std::vector<uint8_t> pcm(44100 * 6 * 16, 0x40);
    for (size_t pos = 0; pos < pcm.size(); pos += 6 * 700)
        ASSERT_EQ(fp_->WriteAudioData(pcm.data() + pos, static_cast<LONG>(std::min<size_t>(6 * 700, pcm.size() - pos))), S_OK);
    IPoltFonolixFingerprint* out = nullptr;
    EXPECT_EQ(fp_->EndAudioStream(&out), E_FAIL);
}

TEST_F(Fingerprinter, FileFingerprints) {
    const std::vector<uint8_t>& pcm = Music();
    ASSERT_EQ(fp_->BeginAudioStream(44100, 16, 2), S_OK);
    Stream(fp_, pcm, 4096);
    IPoltFonolixFingerprint* streamed = nullptr;
    ASSERT_EQ(fp_->EndAudioStream(&streamed), S_OK);
    // The streamed result serves as the reference, so the file path is checked against the stream
    // path and not against a stored signature.
    const std::u16string expected = Read(streamed).signature;
    streamed->Release();

    // `end`: what EndAudioStream gives afterwards. A refused format drops the earlier, complete
    // stream as a new stream would; a file that cannot be read leaves the stream as it was.
    struct Case {
        const char* name;
        std::vector<uint8_t> wav;
        HRESULT hr;
        HRESULT end;
    } cases[] = {
        {"plain.WaV", MakeWav(pcm, 1, 44100, 2, 16), S_OK, S_OK},
        {"extensible.wav", MakeWav(pcm, 1, 44100, 2, 16, true, 1), S_OK, S_OK},
        {"mp3data.wav", std::vector<uint8_t>(5000, 0xFF), E_FAIL, S_OK},
        {"alaw.wav", MakeWav(pcm, 6, 44100, 2, 16), POLTFonolix_UnsupportedAudioFormat, E_FAIL},
        {"plain2.wav", MakeWav(pcm, 1, 44100, 2, 16), S_OK, S_OK},
        {"float.wav", MakeWav(pcm, 0, 44100, 2, 16, true, 3), POLTFonolix_UnsupportedAudioFormat, E_FAIL},
        {"short.wav", MakeWav(std::vector<uint8_t>(pcm.begin(), pcm.begin() + 44100 * 4 * 5), 1, 44100, 2, 16), E_FAIL,
         E_FAIL},
    };
    // The rows run on one object and their order matters. The unreadable "mp3data.wav" still finds
    // the finished stream of the row before it, and "plain2.wav" sets up a finished stream again
    // so that the E_FAIL after "float.wav" comes from that row and not from "alaw.wav".
    // "short.wav" has a valid format but only 5 seconds, too few to complete.
    for (const Case& c : cases) {
        BStr path = WavPath(c.name, c.wav);
        IPoltFonolixFingerprint* out = nullptr;
        EXPECT_EQ(fp_->GetFileFingerprint(path.Get(), &out), c.hr) << c.name;
        if (c.hr == S_OK && out) {
            EXPECT_EQ(Read(out).signature, expected) << c.name;
            out->Release();
        }
        IPoltFonolixFingerprint* again = nullptr;
        // EndAudioStream can be repeated without changing the stream, so this probe does not
        // disturb the next row.
        EXPECT_EQ(fp_->EndAudioStream(&again), c.end) << c.name;
        if (again) again->Release();
    }
    IPoltFonolixFingerprint* out = nullptr;
    // The ending of the name is judged before the file is opened: a missing .mp3 is an unsupported
    // format, a missing .wav a plain failure. A null path has no ending and is answered like the
    // first.
    EXPECT_EQ(fp_->GetFileFingerprint(BStr(u"/nonexistent/a.mp3").Get(), &out), POLTFonolix_UnsupportedFileFormat);
    EXPECT_EQ(fp_->GetFileFingerprint(BStr(u"/nonexistent/a.wav").Get(), &out), E_FAIL);
    EXPECT_EQ(fp_->GetFileFingerprint(nullptr, &out), POLTFonolix_UnsupportedFileFormat);
}

TEST_F(Fingerprinter, FilesWhoseFramesDoNotDivide4096) {
    // The frames take 12, 6, 1 and 6 bytes. 4096 is not a multiple of 12 or 6, so a reader with a
    // fixed 4096-byte block would split frames. The 24-bit file fails because its audio does not
    // complete.
    struct Case {
        const char* name;
        uint16_t channels, bits;
        HRESULT hr;
    } cases[] = {{"surround.wav", 6, 16, S_OK}, {"three.wav", 3, 16, S_OK}, {"mono8.wav", 1, 8, S_OK},
                 {"deep.wav", 2, 24, E_FAIL}};
    for (const Case& c : cases) {
        std::vector<uint8_t> data;
        if (c.bits == 16) {
            data = ToBytes(MakeMusic(22050, c.channels, 15 * 22050, 4));
        } else if (c.bits == 8) {
            std::vector<int16_t> m = MakeMusic(22050, 1, 15 * 22050, 4);
            // Maps the signed 16-bit range onto unsigned bytes: -32768 gives 0, 0 gives 128 and
            // 32767 gives 255.
            for (int16_t v : m) data.push_back(static_cast<uint8_t>(128 + v / 256));
        } else {
            data.assign(15 * 22050 * 6, 0x33);
        }
        BStr path = WavPath(c.name, MakeWav(data, 1, 22050, c.channels, c.bits));
        IPoltFonolixFingerprint* out = nullptr;
        EXPECT_EQ(fp_->GetFileFingerprint(path.Get(), &out), c.hr) << c.name;
        if (out) {
            // The same samples streamed in writes of whole frames give the same fingerprint.
            Props file = Read(out);
            out->Release();
            ASSERT_EQ(fp_->BeginAudioStream(22050, c.bits, c.channels), S_OK);
            // The product is taken from left to right: 6 * 16 / 8 * 1000 = 12000 bytes, which is
            // 1000 whole frames.
            Stream(fp_, data, c.channels * c.bits / 8 * 1000);
            ASSERT_EQ(fp_->EndAudioStream(&out), S_OK);
            EXPECT_EQ(Read(out).signature, file.signature) << c.name;
            out->Release();
        }
    }
}

TEST_F(Fingerprinter, SerialiseRoundTripAndTamperedTexts) {
    ASSERT_EQ(fp_->BeginAudioStream(44100, 16, 2), S_OK);
    Stream(fp_, Music(), 1 << 20);
    IPoltFonolixFingerprint* original = nullptr;
    ASSERT_EQ(fp_->EndAudioStream(&original), S_OK);
    BStr text;
    ASSERT_EQ(fp_->FingerprintSerialize(original, text.Out()), S_OK);
    ASSERT_GT(text.Length(), 4u);
    // The sealed text starts with a readable tag; the damaged texts below are built around these
    // four characters.
    EXPECT_EQ(text.View().substr(0, 4), u"TWFP");

    IPoltFonolixFingerprint* back = nullptr;
    ASSERT_EQ(fp_->FingerprintDeserialize(text.Get(), &back), S_OK);
    Props a = Read(original), b = Read(back);
    EXPECT_EQ(b.type, a.type);
    EXPECT_EQ(b.version, a.version);
    EXPECT_EQ(b.signature, a.signature);
    // The sealed form carries type, version and signature only, so the audio texts are null after
    // the round trip.
    EXPECT_TRUE(b.null_audio);
    // Serialising the deserialised one works again.
    BStr again;
    EXPECT_EQ(fp_->FingerprintSerialize(back, again.Out()), S_OK);
    back->Release();
    original->Release();

    std::u16string t(text.View());
    std::u16string flipped = t;
    // An A becomes B and anything else becomes A, so the character is certain to change while the
    // length and the tag stay right. The refusal then shows that the content is checked and not
    // just the shape.
    flipped[t.size() / 2] = flipped[t.size() / 2] == u'A' ? u'B' : u'A';
    // In order: wrong tag, one changed character, eight characters cut from the end, the tag
    // alone, characters outside the encoding, and an empty text.
    const std::u16string bad[] = {u"XWFP" + t.substr(4), flipped, t.substr(0, t.size() - 8), u"TWFP", u"TWFP!!!!", u""};
    for (const std::u16string& s : bad) {
        IPoltFonolixFingerprint* out = nullptr;
        EXPECT_EQ(fp_->FingerprintDeserialize(BStr(s).Get(), &out), E_FAIL);
        EXPECT_EQ(out, nullptr);
    }
    IPoltFonolixFingerprint* out = nullptr;
    EXPECT_EQ(fp_->FingerprintDeserialize(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(fp_->FingerprintDeserialize(text.Get(), nullptr), E_POINTER);
    EXPECT_EQ(fp_->FingerprintSerialize(nullptr, text.Out()), E_INVALIDARG);
}

TEST_F(Fingerprinter, SerialiseNeedsTypeVersionAndSignature) {
    // The first document has all three parts, with escaped characters in each kind of place; the
    // following three lack the type, the version and the signature in turn, and the last does not
    // parse.
    struct Case {
        const char* doc;
        HRESULT hr;
    } cases[] = {
        {"<FINGERPRINT ALG=\"a&amp;b&lt;c&quot;\" VERSION=\"1'2\"><DATA>1 -2 &lt;3&gt;</DATA></FINGERPRINT>", S_OK},
        {"<FINGERPRINT VERSION=\"1\"><DATA>1</DATA></FINGERPRINT>", E_FAIL},
        {"<FINGERPRINT ALG=\"a\"><DATA>1</DATA></FINGERPRINT>", E_FAIL},
        {"<FINGERPRINT ALG=\"a\" VERSION=\"1\"></FINGERPRINT>", E_FAIL},
        {"not xml", E_FAIL},
    };
    for (const Case& c : cases) {
        IPoltFonolixFingerprint* f = nullptr;
        ASSERT_EQ(CreateFingerprintObject(IidOf<IPoltFonolixFingerprint>(), reinterpret_cast<void**>(&f)), S_OK);
        // The result is not checked here because SetFPData accepts text that does not parse; the
        // failure shows up later, in FingerprintSerialize.
        f->SetFPData(const_cast<char*>(c.doc), static_cast<LONG>(std::strlen(c.doc)));
        BStr text;
        EXPECT_EQ(fp_->FingerprintSerialize(f, text.Out()), c.hr) << c.doc;
        if (c.hr == S_OK) {
            // Values with XML characters come back as themselves.
            IPoltFonolixFingerprint* back = nullptr;
            ASSERT_EQ(fp_->FingerprintDeserialize(text.Get(), &back), S_OK);
            Props p = Read(back);
            // The text is unescaped on parsing, escaped again when sealed and unescaped once more
            // here. A missing or doubled escape would show as a refusal or as leftover entities.
            EXPECT_EQ(p.type, u"a&b<c\"");
            EXPECT_EQ(p.version, u"1'2");
            EXPECT_EQ(p.signature, u"1 -2 <3>");
            back->Release();
        }
        f->Release();
    }
    // An object that was given no data is reported as pending, which differs from the E_FAIL for
    // data that is incomplete.
    IPoltFonolixFingerprint* pending = nullptr;
    ASSERT_EQ(CreateFingerprintObject(IidOf<IPoltFonolixFingerprint>(), reinterpret_cast<void**>(&pending)), S_OK);
    BStr text;
    EXPECT_EQ(fp_->FingerprintSerialize(pending, text.Out()), E_PENDING);
    pending->Release();
}

TEST_F(Fingerprinter, DeserialiseReadsTheQueryDocumentsThreeTexts) {
    // Query documents sealed as the transport form would be; only the three texts matter.
    struct Case {
        const char* xml;
        HRESULT hr;
        // The texts stay null for the refused documents, which have nothing to compare.
        const char16_t* type = nullptr;
        const char16_t* version = nullptr;
        const char16_t* signature = nullptr;
    } cases[] = {
        {"<TWFPX_FP_QUERY><ALGORITHM><NAME>N</NAME><VERSION>2.0</VERSION></ALGORITHM>"
         "<FP_BLOCKS><FP_BLOCK>7 8</FP_BLOCK></FP_BLOCKS></TWFPX_FP_QUERY>",
         S_OK, u"N", u"2.0", u"7 8"},
        {"<OTHER><ALGORITHM><NAME>N</NAME><VERSION>2.0</VERSION></ALGORITHM>"
         "<FP_BLOCKS><FP_BLOCK>7</FP_BLOCK></FP_BLOCKS></OTHER>",
         S_OK, u"N", u"2.0", u"7"},
        {"<Q><ALGORITHM><VERSION>2.0</VERSION></ALGORITHM><FP_BLOCKS><FP_BLOCK>7</FP_BLOCK></FP_BLOCKS></Q>", E_FAIL},
        {"<Q><ALGORITHM><NAME>N</NAME></ALGORITHM><FP_BLOCKS><FP_BLOCK>7</FP_BLOCK></FP_BLOCKS></Q>", E_FAIL},
        {"<Q><ALGORITHM><NAME>N</NAME><VERSION>2.0</VERSION></ALGORITHM><FP_BLOCKS></FP_BLOCKS></Q>", E_FAIL},
        {"<Q><ALGORITHM><NAME>N</NAME><VERSION>2.0</VERSION></ALGORITHM><FP_BLOCKS><FP_BLOCK>7</FP_BLOCK>", E_FAIL},
    };
    for (const Case& c : cases) {
        char* sealed = nullptr;
        // Sealing with the same tag makes the text itself acceptable, so each outcome depends on
        // the XML inside. The second document shows that the root's name is not checked, and the
        // last one is cut before its closing tags.
        ASSERT_EQ(TaggedTextEncode("TWFP", c.xml, &sealed), PLAT_OK);
        BStr text(platform::ToUtf16(sealed));
        // The encoder's buffer belongs to the caller; it can go as soon as the UTF-16 text has
        // been made from it.
        MemFree(sealed);
        IPoltFonolixFingerprint* out = nullptr;
        EXPECT_EQ(fp_->FingerprintDeserialize(text.Get(), &out), c.hr) << c.xml;
        // Refused documents stop here, since Read would use a null pointer and the expected texts
        // are null.
        if (!out) continue;
        Props p = Read(out);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.version, c.version);
        EXPECT_EQ(p.signature, c.signature);
        EXPECT_TRUE(p.null_audio);
        out->Release();
    }
}

class FingerprintObject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateFingerprintObject(IidOf<IPoltFonolixFingerprint>(), reinterpret_cast<void**>(&f_)), S_OK);
    }
    void TearDown() override { f_->Release(); }
    // Every getter's result and whether it handed out text.
    std::vector<HRESULT> Results() {
        using Getter = HRESULT (STDMETHODCALLTYPE IFingerprintImpl::*)(BSTR*);
        const Getter getters[] = {&IFingerprintImpl::get_Type,       &IFingerprintImpl::get_Version,
                                  &IFingerprintImpl::get_Signature,  &IFingerprintImpl::get_Channels,
                                  &IFingerprintImpl::get_SampleRate, &IFingerprintImpl::get_SampleSize,
                                  &IFingerprintImpl::get_Offset,     &IFingerprintImpl::get_Duration,
                                  &IFingerprintImpl::get_Units};
        std::vector<HRESULT> r;
        for (Getter g : getters) {
            // The value 1 marks an untouched output. Afterwards the pointer is still 1, null or a
            // real text, which separates a failing getter from one that succeeds without a text.
            BSTR b = reinterpret_cast<BSTR>(1);
            r.push_back((f_->*g)(&b));
            // The marker is not a BSTR and must not be freed.
            if (b != reinterpret_cast<BSTR>(1)) {
                if (b) r.back() = 100;  // S_OK with a text
                SysFreeString(b);
            }
            // Repeated in each state the object goes through, so the null check is seen to come
            // before the pending and failed answers.
            EXPECT_EQ((f_->*g)(nullptr), E_POINTER);
        }
        return r;
    }
    IPoltFonolixFingerprint* f_ = nullptr;
};

TEST_F(FingerprintObject, GetterStates) {
    // The three uniform states of the nine getters: no data yet, data that did not parse, and a
    // document without the expected root, which counts as success with null texts.
    const std::vector<HRESULT> pending(9, E_PENDING), fail(9, E_FAIL), nulls(9, S_OK);
    EXPECT_EQ(Results(), pending);
    char empty[] = "";
    EXPECT_EQ(f_->SetFPData(empty, 0), S_OK);
    // Neither a zero length nor a null pointer counts as data, so the object stays pending and
    // does not turn into a failed one.
    EXPECT_EQ(f_->SetFPData(nullptr, 5), S_OK);
    EXPECT_EQ(Results(), pending);
    char junk[] = "this is not xml";
    EXPECT_EQ(f_->SetFPData(junk, -1), E_INVALIDARG);
    // SetFPData returns S_OK although the text is not XML; the verdict is left to the getters.
    EXPECT_EQ(f_->SetFPData(junk, static_cast<LONG>(std::strlen(junk))), S_OK);
    EXPECT_EQ(Results(), fail);
    char other[] = "<OTHER ALG=\"x\"><DATA>1</DATA></OTHER>";
    // New data replaces the failed state, so an object can be used again after bad input.
    EXPECT_EQ(f_->SetFPData(other, static_cast<LONG>(std::strlen(other))), S_OK);
    EXPECT_EQ(Results(), nulls);
    // Only `length` bytes are taken: the text below is cut after its DATA element's end tag.
    char doc[] = "<FINGERPRINT ALG=\"A\" VERSION=\"V\"><DATA>5 6</DATA><AUDIO><CHANNELS>2</CHANNELS><SAMPLE_RATE>8000"
                 "</SAMPLE_RATE><SAMPLE_SIZE>16</SAMPLE_SIZE><OFFSET UNITS=\"ms\">3</OFFSET><DURATION UNITS=\"ms\">14210"
                 "</DURATION></AUDIO></FINGERPRINT>";
    EXPECT_EQ(f_->SetFPData(doc, static_cast<LONG>(std::strlen(doc))), S_OK);
    EXPECT_EQ(Results(), std::vector<HRESULT>(9, 100));
    Props p = Read(f_);
    EXPECT_EQ(p.offset, u"3");
    EXPECT_EQ(p.units, u"ms");
    const char* cut_at = std::strstr(doc, "<AUDIO>");
    // The previous, complete values must be gone: even the type, which stands before the cut, now
    // fails with the rest.
    EXPECT_EQ(f_->SetFPData(doc, static_cast<LONG>(cut_at - doc)), S_OK);
    EXPECT_EQ(Results(), fail);  // the document now ends before its end tag
}

TEST(FingerprintSlots, MethodsSitAtTheirSlots) {
    // Itanium ABI: a pointer to a virtual member holds 1 + its vtable offset in bytes.
    auto slot = [](auto pmf) {
        // The member pointer is larger than one word, so only its first word is copied. For slot 7
        // with 8-byte pointers it holds 1 + 56, and (57 - 1) / 8 = 7.
        uintptr_t raw;
        std::memcpy(&raw, &pmf, sizeof raw);
        return static_cast<int>((raw - 1) / sizeof(void*));
    };
    // Slots 0 to 2 belong to IUnknown and 3 to 6 to the dispatch methods, so an interface's own
    // methods begin at 7. Callers built against the interface go by position; moving or inserting
    // a virtual method would send them to the wrong one.
    EXPECT_EQ(slot(&IFingerprintImpl::SetFPData), 7);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Type), 8);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Signature), 10);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Units), 16);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::GetSetting), 7);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::GetFileFingerprint), 9);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::EndAudioStream), 12);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter2::WriteAudioData2), 13);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter2::FingerprintDeserialize), 15);
    // The rest of both tables.
    EXPECT_EQ(slot(&IFingerprintImpl::get_Version), 9);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Channels), 11);
    EXPECT_EQ(slot(&IFingerprintImpl::get_SampleRate), 12);
    EXPECT_EQ(slot(&IFingerprintImpl::get_SampleSize), 13);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Offset), 14);
    EXPECT_EQ(slot(&IFingerprintImpl::get_Duration), 15);
    EXPECT_EQ(slot(&IPoltFonolixFingerprint::get_Units), 16);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::SetSetting), 8);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::BeginAudioStream), 10);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter::WriteAudioData), 11);
    EXPECT_EQ(slot(&IPoltFonolixFingerprinter2::FingerprintSerialize), 14);
}

// Callers ask for classes and interfaces by these values, so one changed digit would make existing
// callers fail to find them.
TEST(FingerprintIds, InterfaceAndClassIdentifiers) {
    struct Case {
        const GUID* id;
        const char16_t* text;
    } cases[] = {
        {&IidOf<IPoltFonolixFingerprinter>(), u"{33795D4F-5F11-4D62-9AE9-0D1A58F69B45}"},
        {&IidOf<IPoltFonolixFingerprinter2>(), u"{26B263B3-57CD-42FD-AA48-E505B4780055}"},
        {&IidOf<IPoltFonolixFingerprint>(), u"{94A7AE92-DF77-4653-877C-A03C1D1D1C60}"},
        {&IidOf<IFingerprintImpl>(), u"{8C6FA0D1-B611-453E-9227-3F11AFF47427}"},
        {&CLSID_PoltFonolixFingerprinter, u"{544CC51F-6FB2-4256-B90E-F8A1F80B7ACD}"},
        {&CLSID_PoltFonolixFingerprint, u"{B8930A37-D553-4864-B4F7-2CB1416691C5}"},
    };
    for (const Case& c : cases) {
        OLECHAR text[40] = {};
        // The count includes the terminating zero: 38 characters with braces and hyphens, plus
        // one.
        ASSERT_EQ(StringFromGUID2(*c.id, text, 40), 39);
        EXPECT_EQ(std::u16string(text), c.text);
    }
}

}  // namespace

namespace {

TEST_F(Fingerprinter, LateBoundCallersReachTheMethodsByName) {
    // All lower case, to show that the lookup does not depend on the spelling of GetSetting.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"getsetting")};
    DISPID id = 0;
    ASSERT_EQ(fp_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    BStr name(u"fixed_length");
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    // The argument borrows the string that name owns, so arg is not cleared; clearing it would
    // free the string twice.
    arg.bstrVal = name.Get();
    // A method call needs no named argument, unlike a property put.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(fp_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(Text(result.bstrVal), u"14210");
    // The caller owns the returned string. It is freed before result is filled again by the second
    // call.
    VariantClear(&result);

    IPoltFonolixFingerprint* f = nullptr;
    ASSERT_EQ(CreateFingerprintObject(IidOf<IPoltFonolixFingerprint>(), reinterpret_cast<void**>(&f)), S_OK);
    // A document with nothing but the ALG attribute is enough for the type to be read.
    char doc[] = "<FINGERPRINT ALG=\"A\"/>";
    f->SetFPData(doc, static_cast<LONG>(std::strlen(doc)));
    LPOLESTR type[] = {const_cast<LPOLESTR>(u"Type")};
    ASSERT_EQ(f->GetIDsOfNames(IID_NULL, type, 1, 0, &id), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    ASSERT_EQ(f->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(result.bstrVal), u"A");
    VariantClear(&result);
    f->Release();
}

}  // namespace
