// Writes the seed corpora of the fuzz targets (tests/<folder>/corpus/<target>/) with the project's own
// encoders, so each target starts from inputs its reader accepts. Run through scripts/make-fuzz-seeds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fingerprint/fp_session.h"
#include "foundation/base64.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "foundation/sidefile.h"
#include "foundation/tagged_text.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_tree.h"
#include "foundation/xml_writer.h"
#include "matching/normalizer.h"
#include "platform/registry.h"
#include "tests/fingerprint/test_audio.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once in main, before the first Put, which builds its paths from it.
fs::path g_root;

// Replaces a target's whole corpus directory. Clearing it first matters when a run yields fewer
// seeds than the last one, because the surplus files would otherwise stay. The position in the
// vector gives the file name, so the first seed is seed-00 and reordering the seeds renames them.
void Put(const std::string& folder, const std::string& target, const std::vector<Bytes>& seeds) {
    fs::path dir = g_root / "tests" / folder / "corpus" / target;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%02zu", i);
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(seeds[i].data()),
                                                          static_cast<std::streamsize>(seeds[i].size()));
    }
    std::printf("%-40s %zu seeds\n", (dir.lexically_relative(g_root)).c_str(), seeds.size());
}

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Of(const void* p, size_t n) { return Bytes(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }

// The order matters to the users of this list: SideFileSeeds takes prefixes of it, XmlSeeds uses
// the first three entries and UnicodeSeeds leaves out the last. The entries cover plain ASCII,
// two-byte, three-byte and four-byte UTF-8, and a text of 309 bytes.
const std::vector<std::string> kTexts = {
    "Abbey Road", "Sigur R\xC3\xB3s - \xC3\x81g\xC3\xA6tis byrjun", "100% Pure Love (Remastered 2009)",
    "\xE6\x9D\xB1\xE4\xBA\xAC \xE2\x99\xAB \xF0\x9F\x8E\xB5", std::string(300, 'x') + " & <tags>",
};

// A fingerprint of generated music: the session's FINGERPRINT document.
std::string FingerprintDocument(uint32_t seed) {
    FpStatus status;
    FingerprintSession session(11025, 16, 1, nullptr, &status);
    Bytes pcm = ToBytes(MakeMusic(11025, 1, 11025 * 60, seed));
    FpStatus fed = FP_STATUS_OK;
    // Feeds the audio in pieces of at most 4096 bytes, the last one cut to what is left. Feeding
    // ends at the first status other than FP_STATUS_OK, and the document is asked for either way.
    for (size_t at = 0; at < pcm.size() && fed == FP_STATUS_OK; at += 4096) {
        fed = session.Write(pcm.data() + at, static_cast<uint32_t>(std::min<size_t>(4096, pcm.size() - at)));
    }
    const char* text = nullptr;
    uint32_t length = 0;
    // An empty string stands for no document; main checks for it and gives up.
    if (session.GetDocument(&text, &length) != FP_STATUS_OK || !text) return std::string();
    // Copied while the session still exists, since it is local to this function.
    return std::string(text, length);
}

// The query document that a serialised fingerprint carries, built as the fingerprinter builds it.
XmlNode* QueryTree(const std::string& signature) {
    // The caller owns the returned root and releases it with XmlFreeNode.
    XmlNode* root = XmlCreateNode("TWFPX_FP_QUERY", nullptr);
    XmlSetPathValue(root, "ALGORITHM/NAME", GetAlgorithmName(), 1);
    XmlSetPathValue(root, "ALGORITHM/VERSION", GetAlgorithmVersion(), 1);
    // Name and version are joined by a double quote, so a name x with version 2 gives x"2. That
    // makes the writer escape a character in every query seed.
    XmlSetPathValue(root, "ALGORITHM/QUERY", (std::string(GetAlgorithmName()) + "\"" + GetAlgorithmVersion()).c_str(), 1);
    XmlSetPathValue(root, "FP_BLOCKS/FP_BLOCK", signature.c_str(), 1);
    XmlSetAttr(root, "version", "1");
    return root;
}

// The declaration is always written; pretty switches indentation and line breaks together. The
// text is copied into a string so that the writer's block can be freed here.
std::string XmlText(const XmlNode* root, int pretty) {
    char* text = XmlToString(root, 1, pretty, pretty);
    std::string out = text ? text : "";
    MemFree(text);
    return out;
}

std::vector<Bytes> Base64Seeds() {
    std::vector<Bytes> seeds;
    for (const std::string& t : kTexts) {
        char* text = nullptr;
        uint32_t n = 0;
        // A text that fails to encode simply yields no seed; the buffer is released after either
        // outcome.
        if (Base64Encode(t.data(), static_cast<uint32_t>(t.size()), &text, &n, 0) == 0) seeds.push_back(Of(text, n));
        MemFree(text);
    }
    return seeds;
}

// The KV1 target deciphers with the key 1..16.
std::vector<Bytes> Kv1Seeds(const std::vector<std::string>& documents) {
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<Bytes> seeds;
    std::vector<std::string> texts = kTexts;
    // Needs at least one document; main has made sure that it is not empty.
    texts.push_back(documents[0]);
    for (size_t i = 0; i < texts.size(); ++i) {
        uint8_t* block = nullptr;
        uint32_t n = 0;
        // Cycles through the flag values 0 to 3 so that each is used. With the five sample texts
        // and the document the values are 0, 1, 2, 3, 0, 1.
        auto flags = static_cast<uint8_t>(i % 4);
        if (Kv1Encode(texts[i].data(), static_cast<uint32_t>(texts[i].size()), &block, &n, flags, kKey) == 0)
            seeds.push_back(Of(block, n));
        MemFree(block);
    }
    return seeds;
}

// The tagged-text target puts "TWFP" in front of its input.
std::vector<Bytes> TaggedTextSeeds(const std::vector<std::string>& signatures) {
    std::vector<Bytes> seeds;
    for (const std::string& s : signatures) {
        XmlNode* tree = QueryTree(s);
        char* out = nullptr;
        // The four characters skipped are the "TWFP" tag, which the target adds again; leaving
        // them in would double the tag.
        if (XmlToTaggedText("TWFP", tree, &out) == 0) seeds.push_back(Of(std::string(out + 4)));
        MemFree(out);
        XmlFreeNode(tree);
    }
    char* out = nullptr;
    // One payload that is valid tagged text but holds no XML, to reach the reader's path for plain
    // content.
    if (TaggedTextEncode("TWFP", "plain text, not XML", &out) == 0) seeds.push_back(Of(std::string(out + 4)));
    MemFree(out);
    return seeds;
}

std::vector<Bytes> SideFileSeeds() {
    std::vector<Bytes> seeds;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/fuzz_seeds_XXXXXX";
    if (!mkdtemp(tmpl)) return seeds;
    std::string base = std::string(tmpl) + "/records";
    // Counts of 1, 3 and 5 give three files, each holding the first texts of the list.
    for (size_t count = 1; count <= kTexts.size(); count += 2) {
        // Each file must start empty, or it would also hold the records of the previous round. The
        // path handed to OpenBinSideFile lacks the extension, while the file is found under the
        // name with ".bin".
        fs::remove(base + ".bin");
        // Widening char by char is enough because the path is plain ASCII.
        std::u16string path(base.begin(), base.end());
        FILE* stream = nullptr;
        if (OpenBinSideFile(path.c_str(), &stream) != 0) continue;
        for (size_t i = 0; i < count; ++i) {
            std::u16string wide;
            for (unsigned char c : kTexts[i]) wide.push_back(c);  // Latin-1 view of the bytes is enough here
            WriteBinRecord(stream, wide.c_str());
        }
        // Closing flushes the buffered records; reading the file before this could give a
        // truncated seed.
        std::fclose(stream);
        std::ifstream in(base + ".bin", std::ios::binary);
        seeds.push_back(Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove_all(tmpl);
    return seeds;
}

// Code points of UTF-8 text, then each encoding the converters read; the first byte picks the converter.
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<uint8_t>(s[i]);
        // The lead byte gives the length of the sequence, and 0x7F >> n masks off its marker bits.
        // For E6 9D B1, n is 3 and the mask 0x0F, so v goes from 6 to 0x19D to 0x6771. The input
        // must be well-formed UTF-8, as the sample texts are, because continuation bytes are taken
        // without a check.
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t v = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) v = v << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

// Writes code points as units of 1, 2 or 4 bytes in the chosen byte order, without a byte order
// mark. UTF-8 is not handled here; UnicodeSeeds copies the text itself for that.
Bytes Encode(const std::vector<uint32_t>& cps, int unitBytes, bool bigEndian) {
    Bytes out;
    auto unit = [&](uint32_t u) {
        for (int k = 0; k < unitBytes; ++k) {
            // For a two-byte unit the shifts are 8 then 0 in big-endian order, and 0 then 8 in
            // little-endian order.
            int shift = 8 * (bigEndian ? unitBytes - 1 - k : k);
            out.push_back(static_cast<uint8_t>(u >> shift));
        }
    };
    for (uint32_t c : cps) {
        // Code points from 0x10000 up need a surrogate pair in UTF-16. For 0x1F3B5 the offset is
        // 0xF3B5, which gives 0xD83C and 0xDFB5.
        if (unitBytes == 2 && c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else if (unitBytes == 1) {
            // A single byte can hold just the Latin-1 range, so anything above it becomes a
            // question mark.
            out.push_back(static_cast<uint8_t>(c < 0x100 ? c : '?'));
        } else {
            unit(c);
        }
    }
    return out;
}

std::vector<Bytes> UnicodeSeeds() {
    struct Form {
        int unitBytes;  // 0: UTF-8
        bool bigEndian;
    } forms[] = {{0, false}, {2, false}, {2, true}, {2, false}, {4, false}, {4, true},
                 {4, false}, {2, false}, {2, true}, {2, false}, {1, false}, {0, false}};
    std::vector<Bytes> seeds;
    for (size_t f = 0; f < sizeof forms / sizeof forms[0]; ++f) {
        // The twelve forms share the first four texts in turn, which keeps the long last text out
        // of these seeds.
        const std::string& text = kTexts[f % (kTexts.size() - 1)];
        Bytes body = forms[f].unitBytes == 0 ? Of(text) : Encode(CodePoints(text), forms[f].unitBytes, forms[f].bigEndian);
        // The row number is the selector byte, so the rows must stay in the order in which the
        // target numbers its converters.
        Bytes seed{static_cast<uint8_t>(f)};
        seed.insert(seed.end(), body.begin(), body.end());
        seeds.push_back(seed);
    }
    return seeds;
}

std::vector<Bytes> XmlSeeds(const std::vector<std::string>& signatures) {
    std::vector<Bytes> seeds;
    XmlNode* query = QueryTree(signatures[0]);
    // The same tree is written with and without layout, so the parser gets seeds with and without
    // whitespace between elements.
    seeds.push_back(Of(XmlText(query, 1)));
    seeds.push_back(Of(XmlText(query, 0)));
    XmlFreeNode(query);
    XmlNode* catalogue = XmlCreateNode("catalogue", nullptr);
    for (int a = 0; a < 2; ++a) {
        XmlNode* album = XmlCreateNode("album", nullptr);
        XmlSetAttr(album, "id", a ? "A2" : "A1");
        XmlSetAttr(album, "title", kTexts[a + 1].c_str());
        XmlSetAttr(album, "artist", "The Examples & Friends");
        for (int t = 0; t < 3; ++t) {
            XmlNode* track = XmlCreateNode("track", nullptr);
            XmlSetAttr(track, "title", kTexts[t].c_str());
            XmlSetAttr(track, "signature", "1 2 3 4 5 6 7 8 9 10");
            // From here on the track is reached through its album, and the album through the
            // catalogue; the single XmlFreeNode on the catalogue is the only release.
            XmlAppendChild(album, track);
        }
        XmlAppendChild(catalogue, album);
    }
    XmlNode* file = XmlCreateNode("file", nullptr);
    XmlSetAttr(file, "name", "/m/x.mp3");
    // Quotes and angle brackets in a value put entities into the seed's element text as well as
    // its attributes.
    XmlSetPathValue(file, "field", "From \"Table\" <1>", 1);
    XmlAppendChild(catalogue, file);
    seeds.push_back(Of(XmlText(catalogue, 1)));
    XmlFreeNode(catalogue);
    return seeds;
}

std::vector<Bytes> NormalizerSeeds() {
    std::vector<Bytes> seeds;
    for (const std::string& t : kTexts) {
        // The seed begins with the flags as two bytes, low byte first, followed by the text as
        // little-endian UTF-16.
        Bytes seed{static_cast<uint8_t>(NORM_MATCHING_FLAGS & 0xFF), static_cast<uint8_t>(NORM_MATCHING_FLAGS >> 8)};
        Bytes body = Encode(CodePoints(t), 2, false);
        seed.insert(seed.end(), body.begin(), body.end());
        seeds.push_back(seed);
    }
    return seeds;
}

// Registry files as the platform writes them.
std::vector<Bytes> RegistrySeeds() {
    std::vector<Bytes> seeds;
    char tmpl[] = "/tmp/fuzz_seeds_XXXXXX";
    if (!mkdtemp(tmpl)) return seeds;
    std::string path = std::string(tmpl) + "/registry";
    // Points the registry at a file in the temporary directory. This must come before the first
    // registry call, and is undone once both snapshots are taken.
    setenv("PLATFORM_REGISTRY", path.c_str(), 1);
    // Reads the registry file as it stands at that moment. It is called after a key is closed, and
    // nothing deletes the first key before the second snapshot.
    auto take = [&] {
        std::ifstream in(path, std::ios::binary);
        seeds.push_back(Bytes(std::istreambuf_iterator<char>(in), {}));
    };
    HKEY key = nullptr;
    RegCreateKeyW(HKEY_CLASSES_ROOT, u"CLSID\\{4F2A9C10-1B2C-4D5E-8F90-A1B2C3D4E5F6}\\InprocServer32", &key);
    std::u16string server = u"/usr/lib/libPoltFonolix.so", model = u"Both";
    // A null name sets the key's default value. The size is in bytes and includes the terminating
    // zero: for "Both" that is (4 + 1) * 2 = 10.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>((server.size() + 1) * 2));
    RegSetValueExW(key, u"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model.c_str()),
                   static_cast<DWORD>((model.size() + 1) * 2));
    RegCloseKey(key);
    take();
    // This key name has one character within Latin-1 and one outside it, and its values add the
    // DWORD and binary types to the strings above.
    RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Caf\u00e9 \u266b\\Settings", &key);
    DWORD flags = 0x400;
    BYTE blob[] = {0, 1, 2, 0xFF};
    RegSetValueExW(key, u"Flags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4);
    RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob);
    RegCloseKey(key);
    take();
    unsetenv("PLATFORM_REGISTRY");
    fs::remove_all(tmpl);
    return seeds;
}

std::vector<Bytes> RiffSeeds() {
    std::vector<Bytes> seeds;
    Bytes mono = ToBytes(MakeMusic(11025, 1, 256));
    Bytes stereo = ToBytes(MakeMusic(22050, 2, 128));
    seeds.push_back(MakeWav(mono, 1, 11025, 1, 16));
    seeds.push_back(MakeWav(stereo, 1, 22050, 2, 16));
    // Same samples, but with the format tag of the extensible WAV header.
    seeds.push_back(MakeWav(stereo, 0xFFFE, 22050, 2, 16, true, 1));
    Bytes streamed = MakeWav(mono, 1, 11025, 1, 16);
    // The size field follows the four letters "RIFF", so it starts at offset 4.
    std::memset(streamed.data() + 4, 0xFF, 4);  // a streaming writer's RIFF size
    seeds.push_back(streamed);
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source root>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // The encoders and XML functions below take their memory from this module, so it is started
    // first.
    MemInit(nullptr, nullptr);
    std::vector<std::string> documents = {FingerprintDocument(1), FingerprintDocument(2)};
    // Checked before the first Put, so a failed run leaves the existing corpora as they were.
    if (documents[0].empty() || documents[1].empty()) {
        std::fprintf(stderr, "no fingerprint document\n");
        return 1;
    }
    std::vector<std::string> signatures;
    for (const std::string& d : documents) {
        XmlNode* root = nullptr;
        XmlParse(d.data(), static_cast<uint32_t>(d.size()), &root);
        const char* data = root ? XmlGetPathValue(root, "/FINGERPRINT/DATA") : nullptr;
        // The fixed list of numbers stands in when the document cannot be parsed or has no data at
        // that path. The value is copied into the vector before the tree it belongs to is freed.
        signatures.push_back(data ? data : "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30");
        XmlFreeNode(root);
    }
    std::vector<Bytes> fpDocuments;
    for (const std::string& d : documents) fpDocuments.push_back(Of(d));
    Put("fingerprint", "fuzz_fp_document", fpDocuments);
    Put("foundation", "fuzz_base64", Base64Seeds());
    Put("foundation", "fuzz_kv1", Kv1Seeds(documents));
    Put("foundation", "fuzz_sidefile", SideFileSeeds());
    Put("foundation", "fuzz_tagged_text", TaggedTextSeeds(signatures));
    Put("foundation", "fuzz_unicode", UnicodeSeeds());
    Put("foundation", "fuzz_xml_parser", XmlSeeds(signatures));
    Put("matching", "fuzz_normalizer", NormalizerSeeds());
    Put("platform", "fuzz_registry", RegistrySeeds());
    Put("platform", "fuzz_riff", RiffSeeds());
    return 0;
}
