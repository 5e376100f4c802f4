// Any text through the normaliser, the similarity measures and the path helpers: no crash, no overrun,
// and an output only on success.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/memory.h"
#include "matching/normalizer.h"
#include "matching/path_walker.h"
#include "matching/similarity.h"
#include "matching/string_helpers.h"

// Splits each input into two flag bytes and a text, and passes that text to the functions as
// UTF-16 and again as raw bytes. Most results are ignored, since the calls only have to return;
// the one explicit check is that NormalizeTextW sets its output exactly when it reports 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (MemInit(nullptr, nullptr), true);
    (void)started;
    if (size < 2) return 0;
    // Keeps nine bits: bytes 0x5F 0x03 read as 0x35F and become 0x15F.
    const uint32_t flags = (data[0] | (data[1] << 8)) & 0x1FF;
    data += 2;
    size -= 2;

    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    wide = wide.c_str();  // up to the first zero unit
    const std::u16string keep = wide.substr(0, wide.size() % 4);

    char16_t* out = nullptr;
    const int rc = NormalizeTextW(wide.c_str(), &out, keep.empty() ? nullptr : keep.c_str(), flags);
    if ((rc == 0) != (out != nullptr)) std::abort();
    std::free(out);

    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.c_str();
    char* utf8 = nullptr;
    if (NormalizeTextUtf8(bytes.c_str(), &utf8, nullptr, flags) == 0) std::free(utf8);

    const size_t half = wide.size() / 2;
    const std::u16string a = wide.substr(0, half), b = wide.substr(half);
    CommonSubstringScoreW(a.c_str(), b.c_str(), 3);
    // The length limit keeps one input from taking too long, as edit distance usually costs the
    // product of both lengths.
    if (a.size() < 200 && b.size() < 200) StrEditDistancePercentW(a.c_str(), b.c_str());

    CFolderPathWalker walker(wide.c_str());
    OLECHAR shortPath[64];
    walker.BuildShortPath(shortPath, 64);
    GetTrackNumber(wide.c_str(), nullptr);
    OLECHAR buffer[16];
    NormalizeTextToBuffer(wide.c_str(), buffer, 16);
    return 0;
}
