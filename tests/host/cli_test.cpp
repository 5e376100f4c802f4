// End-to-end tests of poltfonolix on a small generated library: exit statuses, the table, JSON lines
// field by field, catalogues loaded back by the stand-in, every class of bad input, and Ctrl-C.
// Identification needs the module's TrackID, AlbumID and LibraryID; while it answers E_NOTIMPL
// (exit status 3) those tests are skipped and say so.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "idl/polt_control.h"
#include "idl/polt_control_disc.h"
#include "idl/polt_control_test.h"
#include "platform/bstr.h"
#include "platform/comptr.h"
#include "platform/text.h"
#include "tests/host/run_program.h"
#include "tests/host/test_library.h"
#include "tests/support/sibling_path.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kUnavailable = 3;  // the module answered E_NOTIMPL

// Reads whitespace-separated integers and stops at the first token that is not one, so "12 -3 x 7"
// gives {12, -3} and an empty signature gives an empty vector.
std::vector<int> Values(const std::string& signature) {
    std::vector<int> values;
    std::istringstream in(signature);
    for (int v; in >> v;) values.push_back(v);
    return values;
}

// Sums the absolute differences position by position. Only the common length counts: {1, 5, 9}
// against {2, 3} gives 1 + 2 = 3 and the 9 is ignored, so a caller has to check the lengths
// separately.
long Distance(const std::vector<int>& a, const std::vector<int>& b) {
    long sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::labs(static_cast<long>(a[i]) - b[i]);
    return sum;
}

std::vector<json> JsonLines(const std::string& text) {
    std::vector<json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // parse throws on a line that is not JSON, so any stray text in the output makes the
        // calling test fail.
        if (!line.empty()) lines.push_back(json::parse(line));
    }
    return lines;
}

// The library, made once: tagged originals of two albums, altered copies, and bad inputs.
class HostCli : public ::testing::Test {
protected:
    // Made once per build tree and shared by the test processes, which ctest runs one per test.
    static void SetUpTestSuite() {
        dir_ = POLT_TEST_LIBRARY_DIR;
        catalogue_ = dir_ + "/catalogue.xml";
        fs::create_directories(dir_);
        // The lock file lies beside the library folder, not in it. Whichever process comes first
        // holds the lock while it builds; the others block in flock until it is done.
        int lock = open((dir_ + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(lock, 0);
        flock(lock, LOCK_EX);
        // The version is part of the marker's name, so a raised kLibraryVersion finds no marker
        // and the library is made again over the old files.
        const std::string marker = dir_ + "/complete-" + kLibraryVersion;
        // Checked only with the lock held: a process that waited for the builder then sees the
        // marker and does not build a second time.
        if (!fs::exists(marker)) MakeLibrary();
        std::ofstream(marker) << "ok\n";
        flock(lock, LOCK_UN);
        close(lock);
    }
    static constexpr const char* kLibraryVersion = "1";  // raise when the library below changes

    // A copy repeats the second and third arguments of its original, such as 11 and 20 for a1.flac
    // and track1.wav. The tests rely on these pairs to know which album and track a copy must lead
    // to, so change both sides together.
    static void MakeLibrary() {
        fs::create_directories(dir_ + "/originals");
        fs::create_directories(dir_ + "/copies/album");
        WriteTrack(dir_ + "/originals/a1.flac", 11, 20, AudioFormat::kFlac, {"Alpha", "Ann", "One", "1"});
        WriteTrack(dir_ + "/originals/a2.flac", 12, 21, AudioFormat::kFlac, {"Alpha", "Ann", "Two", "2"});
        WriteTrack(dir_ + "/originals/a3.ogg", 13, 22, AudioFormat::kVorbis, {"Alpha", "Ann", "Three", "3"});
        WriteTrack(dir_ + "/originals/b1.ogg", 21, 20, AudioFormat::kVorbis, {"Beta", "Bob", "Four", "1"});
        // The untagged WAV twin of a1.flac; the fingerprint test compares the signatures of the
        // two.
        WriteTrack(dir_ + "/originals/a1.wav", 11, 20, AudioFormat::kWav16);
        // Copies: other gain, other formats, no tags, other names.
        WriteTrack(dir_ + "/copies/album/track1.wav", 11, 20, AudioFormat::kWav16, {}, -6);
        WriteTrack(dir_ + "/copies/album/track2.ogg", 12, 21, AudioFormat::kVorbis);
        WriteTrack(dir_ + "/copies/album/track3.wav", 13, 22, AudioFormat::kWavFloat, {}, -2);
        WriteTrack(dir_ + "/copies/b1-copy.flac", 21, 20, AudioFormat::kFlac, {}, 3);
        // Its third argument is 3 where the other tracks have 20 to 22; the bad-input test expects
        // this file to be refused as too short.
        WriteTrack(dir_ + "/short.wav", 30, 3, AudioFormat::kWav16);
        std::ofstream(dir_ + "/notaudio.wav") << "just some text, not a RIFF file\n";
        std::ofstream(dir_ + "/broken.xml") << "<catalogue>\n  <album id=\"A1\">\n    <track id=\"T1\" title=>\n</catalogue>\n";
        // Well-formed XML with another root element, so it gets past the parser and has to be
        // refused for its content.
        std::ofstream(dir_ + "/other-root.xml") << "<music/>\n";
        ProgramResult made = Run({"catalogue", "--quiet", "-o", catalogue_, "originals/a1.flac", "originals/a2.flac",
                                  "originals/a3.ogg", "originals/b1.ogg"});
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // The program runs inside the library folder, so the relative names in the arguments are also
    // the names the tests look for in its output. The registry path lies in that folder too.
    static ProgramResult Run(const std::vector<std::string>& args) {
        return RunProgram(SiblingPath("poltfonolix"), args, dir_, dir_ + "/registry");
    }
    static std::string dir_;
    static std::string catalogue_;
};
// Static because SetUpTestSuite and Run use them without a test object; each test process fills
// them in again, even when the library already exists.
std::string HostCli::dir_;
std::string HostCli::catalogue_;

TEST_F(HostCli, FingerprintPrintsPropertiesAsTableJsonAndText) {
    ProgramResult table = Run({"fingerprint", "originals/a1.wav", "originals/a1.flac"});
    ASSERT_EQ(table.status, 0) << table.err;
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the heading "file".
    EXPECT_EQ(table.out.rfind("file", 0), 0u) << table.out;
    EXPECT_NE(table.out.find("originals/a1.flac"), std::string::npos);

    ProgramResult lines = Run({"fingerprint", "--json", "originals/a1.wav", "originals/a1.flac", "copies/album/track3.wav"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    std::vector<json> objects = JsonLines(lines.out);
    ASSERT_EQ(objects.size(), 3u);
    for (const json& o : objects) {
        EXPECT_FALSE(o.at("type").get<std::string>().empty());
        EXPECT_FALSE(o.at("version").get<std::string>().empty());
        // The same text is expected of all three files, although track3.wav was written with 22
        // where a1 has 20. The value is a JSON string, not a number.
        EXPECT_EQ(o.at("duration").get<std::string>(), "14210");
        EXPECT_EQ(Values(o.at("signature").get<std::string>()).size(), 30u);
        // stol throws when the text does not begin with a number, and the macro turns that into an
        // ordinary test failure.
        EXPECT_NO_THROW(std::stol(o.at("offset").get<std::string>()));
    }
    // The same audio read by the fingerprinter itself (WAV) and decoded by the host (FLAC).
    EXPECT_LE(Distance(Values(objects[0]["signature"]), Values(objects[1]["signature"])), 60);

    ProgramResult text = Run({"fingerprint", "--twfp", "originals/a1.flac"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The tab belongs to the search, so TWFP counts only as a field that follows another one.
    EXPECT_NE(text.out.find("\tTWFP"), std::string::npos) << text.out;
}

// The catalogue is written from the tags and answers a waveform lookup of an altered copy.
TEST_F(HostCli, CatalogueIsLoadedBackByTheStandIn) {
    // The signature comes from the program itself, so the lookup below tests the fingerprint
    // command and the written catalogue against each other.
    ProgramResult copy = Run({"fingerprint", "--json", "copies/album/track2.ogg"});
    ASSERT_EQ(copy.status, 0) << copy.err;
    const std::string signature = JsonLines(copy.out).at(0).at("signature");

    // RTLD_NOW resolves every symbol at once, so an incomplete library fails here and not in a
    // later call. RTLD_LOCAL keeps its exports away from other libraries.
    void* standin = dlopen(SiblingPath("libPoltControlStandIn.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(standin, nullptr) << dlerror();
    using GetObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getObject = reinterpret_cast<GetObjectFn>(dlsym(standin, "DllGetObject"));
    {
        // All interface pointers live in this inner block, so they are released before dlclose.
        // Moved outside it, they would call Release in code that is no longer mapped.
        platform::ComPtr<IPoltControlStandInTest> test;
        ASSERT_EQ(getObject(CLSID_PoltControlStandInTest, IPoltControlStandInTest::iid, reinterpret_cast<void**>(&test)),
                  S_OK);
        // The temporary BStr lives until the end of the full expression, so the pointer from Get()
        // stays valid for the whole call.
        ASSERT_EQ(test->LoadCatalogueFile(platform::BStr(platform::ToUtf16(catalogue_)).Get()), S_OK);
        platform::ComPtr<IPoltDisc> album;
        ASSERT_EQ(test->MakeDisc(platform::BStr(u"A1").Get(), 2, 1, &album), S_OK);
        platform::BStr title, artist, track;
        album->get_Title(title.Out());
        album->get_Artist(artist.Out());
        // Track numbers count from 1: number 2 is a2.flac, whose tag says "Two".
        album->GetTrackTitle(2, track.Out());
        EXPECT_EQ(title.View(), u"Alpha");
        EXPECT_EQ(artist.View(), u"Ann");
        EXPECT_EQ(track.View(), u"Two");

        platform::ComPtr<IPoltControl> control;
        ASSERT_EQ(getObject(CLSID_POLTControl, IPoltControl::iid, reinterpret_cast<void**>(&control)), S_OK);
        platform::ComPtr<IDispatch> object;
        ASSERT_EQ(control->CreateObject(POLT_OBJECT_DISC_MATCHER, &object), S_OK);
        platform::ComPtr<IPoltQueryFactory> matcher;
        // CreateObject hands out a plain IDispatch, so the matcher's own interface has to be
        // queried for.
        ASSERT_EQ(object.QueryInterface(&matcher), S_OK);
        LONG code = 0;
        // track2.ogg was written with 12 and 21 like a2.flac, the second track of Alpha. The
        // lookup therefore has to end at album A1 with matched track 2, though the copy has no
        // tags.
        ASSERT_EQ(matcher->LookupWaveform(nullptr, nullptr, platform::BStr(platform::ToUtf16(signature)).Get(), 0, &code),
                  S_OK);
        EXPECT_EQ(code, 3);
        platform::ComPtr<IPoltDisc> found;
        ASSERT_EQ(matcher->GetLastResultDisc(&found), S_OK);
        platform::BStr id;
        LONG matched = 0;
        found->get_IdText(id.Out());
        found->get_MatchedTrack(&matched);
        EXPECT_EQ(id.View(), u"A1");
        EXPECT_EQ(matched, 2);
        test->Reset();
    }
    dlclose(standin);
}

TEST_F(HostCli, BadInputGetsOneLineNamingFileAndReasonAndLeavesNoFile) {
    // Permission bits do not keep root from reading, so the "unreadable" case is left out for
    // root.
    const bool root = geteuid() == 0;
    // The process id keeps the name unique, because other test processes may be using the same
    // library folder.
    const std::string locked = "locked-" + std::to_string(getpid()) + ".wav";
    std::ofstream(dir_ + "/" + locked) << "x";
    chmod((dir_ + "/" + locked).c_str(), 0);
    // message is a part of the expected error line. It is empty for the usage errors with status
    // 2, whose stderr text is not examined.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
        int status;
    } cases[] = {
        {"missing file", {"fingerprint", "gone.wav"}, "gone.wav: missing", 1},
        {"not audio", {"fingerprint", "notaudio.wav"}, "notaudio.wav: not audio", 1},
        {"too short", {"fingerprint", "short.wav"}, "short.wav: too short to fingerprint", 1},
        {"unreadable", {"fingerprint", locked}, "unreadable", 1},
        {"catalogue of a missing file", {"catalogue", "-o", "out.xml", "originals/a1.flac", "gone.flac"}, "gone.flac: missing", 1},
        {"catalogue of an untagged file", {"catalogue", "-o", "out.xml", "copies/album/track1.wav"},
         "copies/album/track1.wav: its tag lacks the album, artist or title", 1},
        {"catalogue of a short file", {"catalogue", "-o", "out.xml", "short.wav"}, "short.wav:", 1},
        {"catalogue into a missing folder", {"catalogue", "-o", "nowhere/out.xml", "originals/a1.flac"},
         "nowhere/out.xml: cannot be written", 1},
        {"catalogue XML that does not parse", {"identify", "--catalogue", "broken.xml", "copies/b1-copy.flac"},
         "broken.xml: catalogue XML does not parse: line 3:", 1},
        {"XML that is no catalogue", {"identify", "--catalogue", "other-root.xml", "copies/b1-copy.flac"},
         "other-root.xml: not a catalogue", 1},
        {"missing catalogue", {"identify", "--catalogue", "gone.xml", "copies/b1-copy.flac"}, "gone.xml: missing", 1},
        {"identify of a missing file", {"identify", "gone.wav"}, "gone.wav: missing", 1},
        {"identify of a non-audio file", {"identify", "notaudio.wav"}, "notaudio.wav: not audio", 1},
        {"identify of a short file", {"identify", "short.wav"}, "short.wav: too short to fingerprint", 1},
        {"unknown command", {"sing"}, "", 2},
        {"--json with --twfp", {"fingerprint", "--json", "--twfp", "originals/a1.wav"}, "", 2},
    };
    for (const Case& c : cases) {
        // The case is recognised by its name, so renaming it in the table means changing this text
        // as well.
        if (root && std::string(c.name) == "unreadable") continue;  // root reads everything
        ProgramResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // Errors belong on stderr; a failing run must print nothing at all on stdout.
        EXPECT_TRUE(r.out.empty()) << c.name << ": " << r.out;
        if (c.status == 1) {
            // Progress lines may come first; the error is one line of its own, the last.
            std::vector<std::string> errors;
            std::istringstream in(r.err);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("poltfonolix: ", 0) == 0) errors.push_back(line);
            }
            // An ASSERT, because the lines below read errors[0], which exists only if a line was
            // collected.
            ASSERT_EQ(errors.size(), 1u) << c.name << ": " << r.err;
            EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.name << ": " << r.err;
            // Compares the tail of stderr with the error line and its newline. For
            // "[1/2]\npoltfonolix: x\n", 21 characters with an error of 14, the tail starts at 21
            // - 14 - 1 = 6, right after the progress line.
            EXPECT_EQ(r.err.substr(r.err.size() - errors[0].size() - 1), errors[0] + "\n") << c.name;
        }
        // Runs after every case, so a leftover is blamed on the case that made it. Matching the
        // prefix also catches a temporary file such as out.xml.tmp.
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.rfind("out.xml", 0) != 0) << c.name << " left " << name;
        }
    }
    // The library folder is kept for later runs, so the file made for this test is taken out
    // again.
    chmod((dir_ + "/" + locked).c_str(), 0644);
    fs::remove(dir_ + "/" + locked);
}

// Identification through the module's jobs.
class HostIdentify : public HostCli {
protected:
    // The run, or a skip while the module does not offer the job yet.
    static ProgramResult Identify(std::vector<std::string> args) {
        // Puts the command and common options in front: {"copies/album"} becomes identify,
        // --quiet, --catalogue, the catalogue's path, copies/album. args is a copy, so the
        // caller's list stays as it was.
        args.insert(args.begin(), {"identify", "--quiet", "--catalogue", catalogue_});
        return Run(args);
    }
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// end the test itself. Use it before the assertion on status 0.
#define SKIP_WHILE_UNAVAILABLE(result)                                                                  \
    if ((result).status == kUnavailable) GTEST_SKIP() << "the module's job answers E_NOTIMPL for now: " \
                                                      << (result).err

TEST_F(HostIdentify, FileIsIdentifiedWithTrackId) {
    ProgramResult r = Identify({"--json", "copies/album/track1.wav", "copies/b1-copy.flac"});
    SKIP_WHILE_UNAVAILABLE(r);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> lines = JsonLines(r.out);
    // An ASSERT, since the loop below indexes both lines. They are expected in the order of the
    // arguments.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    struct Want {
        const char* file;
        const char* album;
        const char* artist;
        const char* title;
        long track;
    } want[] = {{"copies/album/track1.wav", "Alpha", "Ann", "One", 1}, {"copies/b1-copy.flac", "Beta", "Bob", "Four", 1}};
    for (size_t i = 0; i < 2; ++i) {
        const json& l = lines[i];
        EXPECT_EQ(l.at("file"), want[i].file);
        EXPECT_EQ(l.at("album"), want[i].album);
        EXPECT_EQ(l.at("artist"), want[i].artist);
        EXPECT_EQ(l.at("title"), want[i].title);
        // track is compared as a JSON number, unlike the duration of the fingerprint command,
        // which is a string.
        EXPECT_EQ(l.at("track"), want[i].track);
        EXPECT_FALSE(l.at("album_id").get<std::string>().empty());
        EXPECT_TRUE(l.at("match_code") == 1 || l.at("match_code") == 2) << l;
        EXPECT_GE(l.at("match_type").get<long>(), 1);
        EXPECT_LE(l.at("match_type").get<long>(), 13);
        EXPECT_GE(l.at("job_code").get<long>(), 2) << l;
        EXPECT_FALSE(l.contains("error")) << l;
    }

    // No skip is needed here: the first run has already shown that the job is available.
    ProgramResult table = Identify({"copies/album/track1.wav"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.rfind("file", 0), 0u) << table.out;
    EXPECT_NE(table.out.find("Alpha"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("One"), std::string::npos) << table.out;
}

TEST_F(HostIdentify, FolderIsIdentifiedWithAlbumId) {
    ProgramResult r = Identify({"--json", "copies/album"});
    SKIP_WHILE_UNAVAILABLE(r);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<json> lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const char* titles[] = {"One", "Two", "Three"};
    for (size_t i = 0; i < 3; ++i) {
        // Lines must come in track order. For i = 1 the expected name is copies/album/track2.ogg,
        // the only Vorbis file of the three.
        EXPECT_EQ(lines[i].at("file"), "copies/album/track" + std::to_string(i + 1) + (i == 1 ? ".ogg" : ".wav"));
        EXPECT_EQ(lines[i].at("album"), "Alpha");
        EXPECT_EQ(lines[i].at("title"), titles[i]);
        EXPECT_EQ(lines[i].at("track"), static_cast<long>(i + 1));
    }
}

TEST_F(HostIdentify, TreeIsIdentifiedWithLibraryId) {
    ProgramResult r = Identify({"--json", "--library", "copies"});
    SKIP_WHILE_UNAVAILABLE(r);
    ASSERT_EQ(r.status, 0) << r.err;
    // Keyed by file name, so the order of the output does not matter here. A file printed twice
    // counts once, and 4 means the three album copies and b1-copy.flac were all reported.
    std::map<std::string, std::string> albums;
    for (const json& l : JsonLines(r.out)) albums[l.at("file")] = l.at("album");
    EXPECT_EQ(albums.size(), 4u) << r.out;
    // operator[] adds an empty entry for a missing file, which then fails the comparison; the size
    // is checked first so that such an entry cannot change it.
    EXPECT_EQ(albums["copies/b1-copy.flac"], "Beta");
    EXPECT_EQ(albums["copies/album/track2.ogg"], "Alpha");
}

// Ctrl-C during a run: Abort is answered at the next event and the program ends cleanly.
TEST_F(HostIdentify, InterruptEndsTheRunCleanly) {
    // Enough single files (TrackID each) that the run is still going when the interrupt arrives.
    std::vector<std::string> args{"identify", "--catalogue", catalogue_};
    // Ten rounds of three files make 30 lookups.
    for (int i = 0; i < 10; ++i) {
        for (const char* f : {"copies/album/track1.wav", "copies/album/track2.ogg", "copies/b1-copy.flac"}) args.push_back(f);
    }
    RunningProgram run(SiblingPath("poltfonolix"), args, dir_, dir_ + "/registry");
    std::string line;
    // A line that starts with "[" shows that the run is under way. The 20000 ms limit applies to
    // each wait for more output, not to the whole loop.
    bool progress = false;
    while (!progress && run.ReadErrLine(&line, 20000)) progress = line.rfind("[", 0) == 0;
    // The output ended or timed out without progress. Wait then yields the status, which separates
    // a job that is not available from a real failure.
    if (!progress) {
        ProgramResult r = run.Wait();
        SKIP_WHILE_UNAVAILABLE(r);
        FAIL() << "no progress line before the end: " << r.err;
    }
    run.Signal(SIGINT);
    ProgramResult r = run.Wait();
    // The run can still win the race and finish normally, which says nothing about interrupts, so
    // the test is skipped.
    if (r.status == 0) GTEST_SKIP() << "the run ended before the interrupt arrived";
    // 130 is 128 + 2, the number of SIGINT. RunningProgram reports the same value for a program
    // killed by the signal, so only the message checked next proves that it ended by itself.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("poltfonolix: interrupted"), std::string::npos) << r.err;
}

}  // namespace
