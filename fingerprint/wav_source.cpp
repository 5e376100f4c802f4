#include "fingerprint/wav_source.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/text.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The fixed tail of the standard sub-format GUIDs {xxxxxxxx-0000-0010-8000-00AA00389B71}.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool EndsWithNoCase(const char16_t* text, const char16_t* suffix) {
    if (!text || !suffix) return false;
    size_t n = WcsLen(text), m = WcsLen(suffix);
    if (m > n) return false;
    for (size_t i = 0; i < m; ++i)
        if (Lower(text[n - m + i]) != Lower(suffix[i])) return false;
    return true;
}

AudioSource* CreateAudioSourceForFile(const char16_t* path) {
    if (!EndsWithNoCase(path, u".wav")) return nullptr;
    return new (std::nothrow) WavSource(path);
}

WavSource::WavSource(const char16_t* path) {
    std::memset(buffer_, 0, sizeof buffer_);
    if (!path) return;
    // The platform's reader takes the name as UTF-8, so no character of the name is lost.
    size_t n = WcsLen(path);
    std::vector<char16_t> copy(path, path + n + 1);
    file_ = mmioOpenW(copy.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF | MMIO_DENYWRITE);
    if (file_ && !Parse()) {
        mmioClose(file_, 0);
        file_ = nullptr;
    }
}

WavSource::~WavSource() {
    if (file_) mmioClose(file_, 0);
}

bool WavSource::Parse() {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file_, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) return false;
    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file_, &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
    // The 18-byte record, and for the extensible form its sub-format (bytes 24-39).
    uint8_t raw[40] = {};
    LONG want = static_cast<LONG>(fmt.cksize < sizeof raw ? fmt.cksize : sizeof raw);
    if (mmioRead(file_, reinterpret_cast<HPSTR>(raw), want) != want) return false;
    format_.format_tag = U16(raw);
    format_.channels = U16(raw + 2);
    format_.samples_per_sec = U32(raw + 4);
    format_.avg_bytes_per_sec = U32(raw + 8);
    format_.block_align = U16(raw + 12);
    format_.bits_per_sample = U16(raw + 14);
    format_.extra_size = want >= 18 ? U16(raw + 16) : 0;
    if (want >= 40) {
        sub_format_tag_ = U16(raw + 24);
        sub_format_is_standard_ = std::memcmp(raw + 26, kSubFormatTail, sizeof kSubFormatTail) == 0;
    }
    if (mmioAscend(file_, &fmt, 0) != MMSYSERR_NOERROR) return false;
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file_, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return false;
    data_size_ = data.cksize;
    data_offset_ = data.dwDataOffset;
    // Rounded to the nearest millisecond; the platform's multiply-divide gives -1 for a zero rate.
    const uint32_t rate = format_.avg_bytes_per_sec;
    duration_ = rate ? static_cast<uint32_t>((static_cast<uint64_t>(data_size_) * 1000 + rate / 2) / rate)
                     : 0xFFFFFFFFu;
    return true;
}

bool WavSource::IsLinearPcm() const {
    if (format_.format_tag == kWaveFormatPcm) return true;
    return format_.format_tag == kWaveFormatExtensible && sub_format_is_standard_ && sub_format_tag_ == kWaveFormatPcm;
}

HRESULT WavSource::Rewind() {
    if (!file_) return E_FAIL;
    if (mmioSeek(file_, static_cast<LONG>(data_offset_), SEEK_SET) == -1) return E_FAIL;
    position_ = 0;
    return S_OK;
}

HRESULT WavSource::Read(const uint8_t** data, uint32_t* length) {
    *data = buffer_;
    *length = 0;
    if (!file_) return E_FAIL;
    uint32_t want = data_size_ - position_;
    if (want > sizeof buffer_) {
        // Whole frames, so that the reader's caller need not stage a frame split across reads.
        const uint32_t frame = static_cast<uint32_t>(static_cast<uint64_t>(format_.channels) * format_.bits_per_sample / 8);
        want = sizeof buffer_;
        if (frame > 1 && frame <= want) want -= want % frame;
    }
    LONG got = want ? mmioRead(file_, reinterpret_cast<HPSTR>(buffer_), static_cast<LONG>(want)) : 0;
    if (got < 0) got = 0;
    *length = static_cast<uint32_t>(got);
    position_ += *length;
    return S_OK;
}
