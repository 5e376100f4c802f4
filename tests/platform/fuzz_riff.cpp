// Feeds arbitrary bytes to the RIFF reader as a WAVE file and reads every chunk it finds.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/riff.h"

namespace {
std::string& WaveFile() {
    // Built once, on the first input, and reused by later ones. The folder name is static as well
    // because the exit handler is a lambda without captures and can reach only static objects.
    static std::string path = [] {
        char tmpl[] = "/tmp/plat_fuzz_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();  // never fall back to a shared folder we would then remove
        std::string dir = tmpl;
        static std::string folder = dir;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return dir + "/f.wav";
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string& path = WaveFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HMMIO h = mmioOpenA(path.data(), nullptr, MMIO_READ);
    if (!h) return 0;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR) {
        // The limit keeps a file made of many tiny chunks from slowing down a run.
        for (int i = 0; i < 64; ++i) {
            MMCKINFO ck{};
            if (mmioDescend(h, &ck, &riff, 0) != MMSYSERR_NOERROR) break;
            char buf[256];
            // Compares before casting, so a huge claimed size never becomes a negative LONG:
            // 0xFFFFFFFF reads 256 bytes.
            LONG want = ck.cksize < sizeof buf ? static_cast<LONG>(ck.cksize) : static_cast<LONG>(sizeof buf);
            mmioRead(h, buf, want);
            if (mmioAscend(h, &ck, 0) != MMSYSERR_NOERROR) break;
        }
        MMCKINFO data{};
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // Rewinds to the first chunk, as the loop has moved on; the 4 skips the form type at the
        // start of the RIFF data.
        mmioSeek(h, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
        mmioDescend(h, &data, &riff, MMIO_FINDCHUNK);
    }
    mmioClose(h, 0);
    return 0;
}
