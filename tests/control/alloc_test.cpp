// The catalogue loaders are COM methods: an allocation that fails while a catalogue is read must come
// back as E_OUTOFMEMORY, never as an exception through the caller, and must keep the old catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/fail_alloc.h"
#include "tests/support/standin.h"

namespace standin_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogue =
    "<catalogue><album id=\"M1\" title=\"Memory\" artist=\"Failing\">"
    "<track id=\"M1T1\" title=\"One\" signature=\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 "
    "26 27 28 29 30\"/></album><file name=\"/m/y.mp3\"><field name=\"Title\">T</field></file></catalogue>";

class CatalogueAllocation : public StandInFixture {};

TEST_F(CatalogueAllocation, FailedAllocationsAreOutOfMemory) {
    fs::path file = fs::temp_directory_path() / ("standin_alloc_" + std::to_string(getpid()) + ".xml");
    std::ofstream(file) << kCatalogue;
    BStr path(platform::ToUtf16(file.string()));
    BStr text(platform::ToUtf16(kCatalogue));
    struct Call {
        const char* name;
        std::function<HRESULT()> run;
    } calls[] = {
        {"file", [&] { return test_->LoadCatalogueFile(path.Get()); }},
        {"text", [&] { return test_->LoadCatalogueText(text.Get()); }},
    };
    const char16_t* kept = u"A1";  // the album of the catalogue in place before each call
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        HRESULT last = E_OUTOFMEMORY;
        long failures = 0;
        bool noThrow = fail_alloc::ForEachFailure(
            call.run, [](HRESULT hr) { return hr == E_OUTOFMEMORY; },
            [&](HRESULT hr, long n) {
                last = hr;
                failures = n;
                if (hr != S_OK) {
                    EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << n;
                    EXPECT_TRUE(Disc(kept, 1, 1)) << "the old catalogue is kept";
                }
            });
        EXPECT_TRUE(noThrow) << "an exception left the call";
        EXPECT_EQ(last, S_OK);
        EXPECT_GT(failures, 10) << "the loaders allocate through the replaced operator new";
        EXPECT_TRUE(Disc(u"M1", 1, 1));
        kept = u"M1";
    }
    fs::remove(file);
}

}  // namespace
}  // namespace standin_test
