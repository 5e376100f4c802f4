// ReadFromFile on real files written here with the tag library, and its fall-back to the catalogue's
// table of files.
#include <gtest/gtest.h>
#include <taglib/mpegfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/standin.h"

namespace standin_test {
namespace {

namespace fs = std::filesystem;

void PutLe(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 8 kHz 16-bit PCM file with a tenth of a second of silence.
void WriteSilentWav(const fs::path& path) {
    const uint32_t dataBytes = 1600;
    std::vector<char> file;
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    PutLe(file, 36 + dataBytes, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);      // PCM
    PutLe(file, 1, 2);      // mono
    PutLe(file, 8000, 4);   // sample rate
    PutLe(file, 16000, 4);  // byte rate
    PutLe(file, 2, 2);      // block align
    PutLe(file, 16, 2);     // bits per sample
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLe(file, dataBytes, 4);
    file.resize(file.size() + dataBytes, 0);
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

// Ten MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 417 bytes each) of zeros.
void WriteSilentMp3(const fs::path& path) {
    std::vector<char> file;
    for (int frame = 0; frame < 10; ++frame) {
        file.insert(file.end(), {static_cast<char>(0xFF), static_cast<char>(0xFB), static_cast<char>(0x90), 0x00});
        file.resize(file.size() + 413, 0);
    }
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
}

void FillTag(TagLib::ID3v2::Tag* tag) {
    tag->setTitle(TagLib::String("Noon", TagLib::String::UTF8));
    tag->setArtist(TagLib::String("The Ëxamples", TagLib::String::UTF8));
    tag->setAlbum("First Light");
    tag->setTrack(2);
    TagLib::PropertyMap extra = tag->properties();
    extra.insert("ITUNES_POLT_IDS", TagLib::StringList("3+A1+T2"));
    extra.replace("TRACKNUMBER", TagLib::StringList("2/3"));
    tag->setProperties(extra);
}

class TagFileTest : public StandInFixture {
protected:
    void SetUp() override {
        StandInFixture::SetUp();
        dir_ = folder_.Path();
    }
    void TearDown() override {
        StandInFixture::TearDown();
    }

    ComPtr<IPoltTag> Read(const fs::path& path, HRESULT* hr) {
        ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltTag);
        *hr = tag->ReadFromFile(BStr(platform::ToUtf16(path.string())).Get(), 0);
        return tag;
    }

    static std::u16string Field(IPoltTag* tag, HRESULT (STDMETHODCALLTYPE IPoltTag::*getter)(BSTR*)) {
        BStr text;
        (tag->*getter)(text.Out());
        return Text(text);
    }

    testutil::TempDir folder_;
    fs::path dir_;
};

TEST_F(TagFileTest, ReadsTagsWrittenByTheTagLibrary) {
    struct Case {
        const char* name;
        void (*write)(const fs::path&);
        void (*tag)(const fs::path&);
    } cases[] = {
        {"song.wav", &WriteSilentWav,
         [](const fs::path& p) {
             TagLib::RIFF::WAV::File f(p.c_str());
             ASSERT_TRUE(f.isValid());
             FillTag(f.ID3v2Tag());
             ASSERT_TRUE(f.save());
         }},
        {"song.mp3", &WriteSilentMp3,
         [](const fs::path& p) {
             TagLib::MPEG::File f(p.c_str());
             ASSERT_TRUE(f.isValid());
             FillTag(f.ID3v2Tag(true));
             ASSERT_TRUE(f.save());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = dir_ / c.name;
        c.write(path);
        c.tag(path);
        HRESULT hr = E_FAIL;
        ComPtr<IPoltTag> tag = Read(path, &hr);
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Title), u"Noon");
        EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Artist), u"The \u00CBxamples");
        EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Album), u"First Light");
        EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_TrackNumberText), u"2");
        EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_TrackCountText), u"3");
        BStr ids;
        ASSERT_EQ(tag->GetNamedField(B(u"iTunes_POLT_IDs").Get(), ids.Out()), S_OK);
        EXPECT_EQ(Text(ids), u"3+A1+T2");
    }
}

TEST_F(TagFileTest, FallsBackToTheCatalogueTableOfFiles) {
    const char16_t* listed = u"C:\\Music\\Solo\\01 Lonely.wma";
    ASSERT_EQ(test_->AddFileTag(B(listed).Get(), B(u"Artist").Get(), B(u"Solo").Get()), S_OK);
    ASSERT_EQ(test_->AddFileTag(B(listed).Get(), B(u"title").Get(), B(u"Lonely").Get()), S_OK);
    ASSERT_EQ(test_->AddFileTag(B(listed).Get(), B(u"iTunes_POLT_IDs").Get(), B(u"1+A3+T6").Get()), S_OK);

    ComPtr<IPoltTag> tag = Create<IPoltTag>(CLSID_PoltMediaTag);
    ASSERT_EQ(tag->ReadFromFile(B(listed).Get(), 0), S_OK);
    EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Artist), u"Solo");
    EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Title), u"Lonely");
    BStr ids;
    tag->GetNamedField(B(u"ITUNES_POLT_IDS").Get(), ids.Out());
    EXPECT_EQ(Text(ids), u"1+A3+T6");

    // A file that is there but no audio file, one that is missing, and no name at all.
    fs::path text = dir_ / "notes.mp3";
    std::ofstream(text) << "not audio";
    HRESULT hr = S_OK;
    Read(text, &hr);
    EXPECT_EQ(hr, E_FAIL);
    Read(dir_ / "missing.mp3", &hr);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(tag->ReadFromFile(nullptr, 0), E_INVALIDARG);
    // A failed read leaves the tag as it was.
    EXPECT_EQ(Field(tag.Get(), &IPoltTag::get_Artist), u"Solo");
}

}  // namespace
}  // namespace standin_test
