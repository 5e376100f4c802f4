/*
 * Validates audio files, measures their length and fingerprints them, reading through libsndfile.
 * The three public functions all go through OpenAudio, which either returns an open handle with
 * filled-in format data or throws FileError. Fingerprinting first offers 16-bit PCM WAV files to
 * the fingerprinter by name, and otherwise decodes to 16-bit samples and streams them.
 */
#include "host/audio.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "host/host_error.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace host {

namespace {

struct SndCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndFile = std::unique_ptr<SNDFILE, SndCloser>;

SndFile OpenAudio(const std::string& path, SF_INFO* info) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw FileError(path, errno == EACCES ? "unreadable" : "missing");
    if (S_ISDIR(st.st_mode)) throw FileError(path, "is a folder, not an audio file");
    if (access(path.c_str(), R_OK) != 0) throw FileError(path, "unreadable");
    *info = SF_INFO{};
    SndFile file(sf_open(path.c_str(), SFM_READ, info));
    // Later code relies on both values being positive: the rate is a divisor and the channel count
    // sizes the sample block.
    if (!file || info->channels <= 0 || info->samplerate <= 0) throw FileError(path, "not audio");
    return file;
}

}  // namespace

// Success is simply the absence of an exception; the temporary handle closes at once.
void CheckAudioFile(const std::string& path) {
    SF_INFO info;
    OpenAudio(path, &info);
}

long AudioMilliseconds(const std::string& path) {
    SF_INFO info;
    SndFile file = OpenAudio(path, &info);
    // Multiplying first keeps the milliseconds: 66150 frames at 44100 Hz give 1500, where dividing
    // first would give 1000. Any remaining fraction is dropped.
    return static_cast<long>(info.frames * 1000 / info.samplerate);
}

platform::ComPtr<IPoltFonolixFingerprint> FingerprintFile(IPoltFonolixFingerprinter2* fingerprinter,
                                                          const std::string& path) {
    SF_INFO info;
    SndFile file = OpenAudio(path, &info);
    platform::ComPtr<IPoltFonolixFingerprint> fp;
    const bool own = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV &&
                     (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    if (own) {
        platform::BStr name(platform::ToUtf16(path));
        HRESULT hr = fingerprinter->GetFileFingerprint(name.Get(), &fp);
        // Nothing has been read from the handle yet, so if this attempt fails, streaming still
        // starts at the first frame.
        if (SUCCEEDED(hr) && fp) return fp;
        // A WAV file the fingerprinter refuses (odd chunks) may still decode below.
    }
    // Float data read as 16-bit integers is scaled to the full range only when asked for.
    sf_command(file.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    HRESULT hr = fingerprinter->BeginAudioStream(info.samplerate, 16, info.channels);
    if (FAILED(hr)) throw FileError(path, "unsupported audio format");
    // One frame holds a sample per channel, so stereo needs 8192 shorts; a full block is then
    // 16384 bytes.
    std::vector<short> block(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
    LONG complete = 0;
    // Ends early once the fingerprinter has enough audio. Running out of frames first leaves
    // complete at 0, which is reported as too short.
    while (!complete) {
        sf_count_t frames = sf_readf_short(file.get(), block.data(), 4096);
        if (frames <= 0) break;
        LONG bytes = static_cast<LONG>(frames * info.channels * static_cast<sf_count_t>(sizeof(short)));
        if (FAILED(fingerprinter->WriteAudioData2(block.data(), bytes, &complete))) {
            throw FileError(path, "the fingerprinter refused the audio");
        }
    }
    if (!complete) throw FileError(path, "too short to fingerprint");
    hr = fingerprinter->EndAudioStream(&fp);
    if (hr == POLTFonolix_FPNotAcquired || !fp) throw FileError(path, "too short to fingerprint");
    if (FAILED(hr)) throw FileError(path, "fingerprinting failed (" + ResultText(hr) + ")");
    return fp;
}

}  // namespace host
