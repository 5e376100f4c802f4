/*
 * Turns PCM bytes into analysis frames and hands out the resulting fingerprint. Fed audio is
 * converted to floats with its channels summed, resampled to the analysis rate, stripped of
 * leading silence and written into a ring one frame long; each time the ring fills, the analyser
 * gets a frame and the read position moves on by one hop. The engine owns the resampler, analyser
 * and gate, whose states carry over from one feed to the next until FpEngineReset. Frames can also
 * come from FpEngineLoadFrames, which reads the layout FpEngineGetRaw writes.
 */
#include "fingerprint/fp_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Size of the engine's conversion buffer, and therefore the most frames ConvertPcmBlock may write
// in one call.
constexpr uint32_t kBlockFrames = 4096;

struct Converted {
    uint32_t bytes_used;
    uint32_t samples_made;
};

// Converts and resamples into out[0 .. room); only what the resampler took counts as used.
Converted ConvertAndResample(FpEngine* e, uint32_t available, const uint8_t* data, float* out, uint32_t room) {
    Converted c{0, 0};
    // Limits the input to what the resampler asks for to fill `room`. The product is formed in 64
    // bits and then clamped to `available`, so narrowing it cannot lose bits.
    uint64_t limit64 = ResamplerInputCount(e->resampler, room) * e->block_align;
    const uint32_t limit = static_cast<uint32_t>(std::min<uint64_t>(available, limit64));
    uint32_t converted = 0;
    while (converted < limit) {
        uint32_t frames = ConvertPcmBlock(data + converted, limit - converted, e->channels, e->bits,
                                          e->conversion.data());
        // Zero frames means that less than one whole frame is left or that the sample width is not
        // handled; without this exit the loop would spin.
        if (frames == 0) break;
        converted += frames * e->block_align;
        uint32_t taken = 0;
        // The resampler may take only part of a block, so it is called again with the rest until
        // the block is used up or a call neither takes nor makes anything.
        while (taken < frames) {
            uint32_t used = 0, made = 0;
            ResamplerProcess(e->resampler, e->conversion.data() + taken, frames - taken, out + c.samples_made,
                             room - c.samples_made, &used, &made);
            taken += used;
            c.samples_made += made;
            if (used == 0 && made == 0) break;
        }
        // Counts frames taken and not frames converted: if 1000 of 4096 frames of 16-bit stereo
        // were taken, this adds 4000 bytes and the caller offers the others again.
        c.bytes_used += e->block_align * taken;
        if (taken < frames) break;  // the rest is offered again
    }
    return c;
}

}  // namespace

// Also runs when FpEngineCreate gives up half way, at which point some of the three may be null.
FpEngine::~FpEngine() {
    ResamplerDestroy(resampler);
    FrameAnalyzerDestroy(analyser);
    SilenceGateDestroy(gate);
}

namespace {

typedef int16_t Int16x16 __attribute__((vector_size(32)));
typedef int16_t Int16x8 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

// 16-bit little-endian mono and stereo straight to floats, eight frames per step; the sum of a
// stereo frame is the same single addition as in the general loop (0 + l is exact).
inline __attribute__((always_inline)) void Pcm16ToFloat(const uint8_t* data, uint32_t frames, uint32_t channels,
                                                        float* out) {
    uint32_t f = 0;
    if (channels == 1) {
        for (; f + 8 <= frames; f += 8) {
            Int16x8 v;
            // Copied with memcpy because the caller's bytes need not be aligned for a vector.
            std::memcpy(&v, data + 2 * static_cast<size_t>(f), sizeof v);
            Float8 x = __builtin_convertvector(v, Float8);
            std::memcpy(out + f, &x, sizeof x);
        }
        for (; f < frames; ++f) {
            int16_t v;
            std::memcpy(&v, data + 2 * static_cast<size_t>(f), 2);
            out[f] = static_cast<float>(v);
        }
        return;
    }
    for (; f + 8 <= frames; f += 8) {
        Int16x16 v;
        std::memcpy(&v, data + 4 * static_cast<size_t>(f), sizeof v);
        Int16x8 l = __builtin_shufflevector(v, v, 0, 2, 4, 6, 8, 10, 12, 14);
        Int16x8 r = __builtin_shufflevector(v, v, 1, 3, 5, 7, 9, 11, 13, 15);
        // Both sides become floats before the addition: 30000 + 30000 gives 60000, which would not
        // fit in 16 bits.
        Float8 x = __builtin_convertvector(l, Float8) + __builtin_convertvector(r, Float8);
        std::memcpy(out + f, &x, sizeof x);
    }
    for (; f < frames; ++f) {
        int16_t v[2];
        std::memcpy(v, data + 4 * static_cast<size_t>(f), 4);
        out[f] = static_cast<float>(v[0]) + static_cast<float>(v[1]);
    }
}

void Pcm16Default(const uint8_t* data, uint32_t frames, uint32_t channels, float* out) {
    Pcm16ToFloat(data, frames, channels, out);
}

#if defined(__x86_64__) || defined(__i386__)
// The same inlined body as Pcm16Default, compiled for AVX2. The conversions and sums are exact in
// a float, so both give identical samples.
__attribute__((target("avx2"))) void Pcm16Avx2(const uint8_t* data, uint32_t frames, uint32_t channels, float* out) {
    Pcm16ToFloat(data, frames, channels, out);
}
#endif

}  // namespace

// Returns the number of frames written to out, at most kBlockFrames, or 0 for a width other than 8
// or 16 bits. Channels are summed and not averaged, so the level grows with the channel count.
uint32_t ConvertPcmBlock(const uint8_t* data, uint32_t bytes, uint32_t channels, uint32_t bits, float* out) {
    if (channels == 0) return 0;
    if (bits == 16) {
        // A trailing partial frame is left out: 10 bytes of stereo give 2 frames. The 64-bit
        // divisor keeps a huge channel count from overflowing.
        uint32_t frames = std::min<uint64_t>(bytes / (2ull * channels), kBlockFrames);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The fast versions copy samples in the machine's own byte order, which matches the data
        // only on little-endian targets; the loop below assembles each sample from its bytes.
        if (channels <= 2) {
#if defined(__x86_64__) || defined(__i386__)
            if (SimdBest() == SimdPath::kAvx2) {
                Pcm16Avx2(data, frames, channels, out);
                return frames;
            }
#endif
            Pcm16Default(data, frames, channels, out);
            return frames;
        }
#endif
        for (uint32_t f = 0; f < frames; ++f) {
            const uint8_t* p = data + static_cast<size_t>(f) * channels * 2;
            float sum = 0.0f;
            for (uint32_t c = 0; c < channels; ++c, p += 2)
                sum += static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
            out[f] = sum;
        }
        return frames;
    }
    if (bits == 8) {
        uint32_t frames = std::min<uint32_t>(bytes / channels, kBlockFrames);
        for (uint32_t f = 0; f < frames; ++f) {
            const uint8_t* p = data + static_cast<size_t>(f) * channels;
            // Samples of 8 bits are unsigned with silence at 128, so a byte of 192 becomes (192 -
            // 128) x 256 = 16384.
            float sum = 0.0f;
            // Scaled by 256 so that the silence gate sees 8-bit audio on the 16-bit scale.
            for (uint32_t c = 0; c < channels; ++c) sum += static_cast<float>((static_cast<int32_t>(p[c]) - 128) * 256);
            out[f] = sum;
        }
        return frames;
    }
    return 0;
}

FpStatus FpEngineCreate(uint32_t channels, uint32_t input_rate, uint32_t bits, const FpConfig* config,
                        FpEngine** engine) {
    if (!engine) return FP_STATUS_BAD_ARGUMENT;
    *engine = nullptr;
    if (channels == 0 || input_rate == 0 || bits < 8 || !config) return FP_STATUS_BAD_ARGUMENT;
    // Makes sure that block_align, computed from this product below, fits in 32 bits.
    if (static_cast<uint64_t>(channels) * bits > 0xFFFFFFFFull) return FP_STATUS_BAD_ARGUMENT;
    // Frame settings the ring cannot serve: a hop of 0 or beyond the frame would cut no frames or lose samples.
    if (config->log2_frame_samples < 2 || config->log2_frame_samples > 24 || config->hop == 0 ||
        config->hop > (1u << config->log2_frame_samples))
        return FP_STATUS_BAD_ARGUMENT;
    FpEngine* e = new (std::nothrow) FpEngine;
    if (!e) return FP_STATUS_NO_MEMORY;
    e->channels = channels;
    e->input_rate = input_rate;
    e->bits = bits;
    e->block_align = static_cast<uint32_t>(static_cast<uint64_t>(channels) * bits / 8);
    e->analysis_rate = config->sample_rate;
    e->frame_count = config->frame_count;
    e->skip_setting = config->skip_initial_silence;
    e->frame_size = 1u << config->log2_frame_samples;
    e->hop = config->hop;
    e->resampler = ResamplerCreate(input_rate, config->sample_rate);
    e->analyser = FrameAnalyzerCreate(config);
    e->gate = SilenceGateCreate(config->gate_width, config->gate_threshold, config->gate_clip);
    try {
        e->conversion.assign(kBlockFrames, 0.0f);
        e->ring.assign(e->frame_size, 0.0f);
    } catch (const std::bad_alloc&) {
        // An empty ring records the failed allocation, so the single check below covers it along
        // with the three components.
        e->ring.clear();
    }
    if (!e->resampler || !e->analyser || !e->gate || e->ring.empty() || e->block_align == 0) {
        delete e;
        return FP_STATUS_NO_MEMORY;
    }
    // Sets the positions and arms silence skipping from the stored setting before the caller sees
    // the engine.
    FpEngineReset(e);
    *engine = e;
    return FP_STATUS_OK;
}

FpStatus FpEngineDestroy(FpEngine* engine) {
    if (!engine) return FP_STATUS_BAD_ARGUMENT;
    delete engine;
    return FP_STATUS_OK;
}

void FpEngineReset(FpEngine* e) {
    if (!e) return;
    ResamplerReset(e->resampler);
    FrameAnalyzerReset(e->analyser);
    SilenceGateReset(e->gate);
    e->read_position = 0;
    e->write_position = 0;
    // Feeding clears `skipping` at the first signal, so each new recording has to restore it from
    // the setting.
    e->skipping = e->skip_setting;
    e->samples_skipped = 0;
}

FpStatus FpEngineFeedPcm(FpEngine* e, const void* data, uint32_t n) {
    // Only whole input frames are accepted, because no leftover bytes are kept between calls.
    if (!e || !data || n == 0 || n % e->block_align != 0) return FP_STATUS_BAD_ARGUMENT;
    if (FrameAnalyzerIsComplete(e->analyser)) return FP_STATUS_COMPLETE;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t used_total = 0;
    while (used_total < n) {
        // The largest free run that does not wrap. Equal positions mean an empty ring here, since
        // a full one is emptied by a hop before the loop comes round. With a frame of 32768 and a
        // hop of 11264, the first frame leaves read at 11264 and write at 0, so 11264 samples are
        // free.
        const uint32_t room = e->read_position <= e->write_position ? e->frame_size - e->write_position
                                                                    : e->read_position - e->write_position;
        float* out = e->ring.data() + e->write_position;
        Converted c = ConvertAndResample(e, n - used_total, bytes + used_total, out, room);
        if (c.bytes_used == 0) break;
        used_total += c.bytes_used;
        uint32_t made = c.samples_made;
        if (e->skipping) {
            // The gate returns how many leading samples to drop; a result equal to `made` means no
            // signal yet, and the next pass writes over the same place.
            uint32_t d = SilenceGateFindStart(e->gate, out, made);
            e->samples_skipped += d;
            if (d < made) {
                e->skipping = 0;
                // Moves the signal to the write position, so the frame starts with it. If 500
                // samples were made and 120 dropped, 380 stay and samples_skipped grows by 120.
                // The ranges may overlap, hence memmove.
                std::memmove(out, out + d, (made - d) * sizeof(float));
                SilenceGateReset(e->gate);
            }
            made -= d;
        }
        if (made == 0) continue;
        e->write_position += made;
        // Full when the write position catches up with the read position, or when it reaches the
        // end while reading starts at 0. This can be trusted only because at least one sample was
        // just added; with made = 0 equal positions would mean empty.
        const bool full = e->write_position == e->read_position ||
                          (e->write_position == e->frame_size && e->read_position == 0);
        if (e->write_position == e->frame_size) e->write_position = 0;
        if (full) {
            const float* ring = e->ring.data();
            // The frame is passed oldest sample first in two pieces: from the read position to the
            // end, then the wrapped part from the start, which has length 0 when reading starts at
            // 0.
            FrameAnalyzerAddFrame(e->analyser, ring + e->read_position, e->frame_size - e->read_position, ring,
                                  e->read_position);
            // The other frame_size - hop samples stay as the overlap with the next frame. Creation
            // limits the hop to the frame size, so one subtraction is enough to wrap: 22528 +
            // 11264 = 33792 becomes 1024.
            e->read_position += e->hop;
            if (e->read_position >= e->frame_size) e->read_position -= e->frame_size;
            // Stops at once, leaving the rest of the input unread.
            if (FrameAnalyzerIsComplete(e->analyser)) return FP_STATUS_COMPLETE;
        }
    }
    return FP_STATUS_OK;
}

FpStatus FpEngineLoadFrames(FpEngine* e, const void* data, uint32_t n) {
    // Eight header bytes and at least one byte of analyser data are needed.
    if (!e || !data || n < 9) return FP_STATUS_BAD_ARGUMENT;
    const auto* p = static_cast<const uint8_t*>(data);
    // Reads little-endian bytes one by one, so neither alignment nor the machine's byte order
    // matters.
    auto u32 = [](const uint8_t* q) {
        return q[0] | (static_cast<uint32_t>(q[1]) << 8) | (static_cast<uint32_t>(q[2]) << 16) |
               (static_cast<uint32_t>(q[3]) << 24);
    };
    if (u32(p) != 1) return FP_STATUS_BAD_ARGUMENT;
    // The stored count is adopted only while the write position and the engine's own count are
    // both 0, so silence already counted from fed audio is not replaced.
    if (e->write_position == 0 && e->samples_skipped == 0) e->samples_skipped = u32(p + 4);
    if (!FrameAnalyzerLoad(e->analyser, p + 8, n - 8)) return FP_STATUS_BAD_ARGUMENT;
    return FrameAnalyzerIsComplete(e->analyser) ? FP_STATUS_COMPLETE : FP_STATUS_OK;
}

bool FpEngineIsComplete(const FpEngine* e) {
    if (!e) return false;
    // Without a frame limit there is no natural end, so a single frame is enough to count as
    // complete.
    if (e->frame_count == 0) return FrameAnalyzerGetFrameCount(e->analyser) > 0;
    return FrameAnalyzerIsComplete(e->analyser);
}

FpStatus FpEngineGetVectorSize(const FpEngine* e, uint32_t* size) {
    if (!e || !size) return FP_STATUS_BAD_ARGUMENT;
    *size = FrameAnalyzerGetVectorSize(e->analyser);
    return FP_STATUS_OK;
}

namespace {
// Gives times in milliseconds, with fractions cut off. With a hop of 11264, a frame of 32768 and
// 11025 Hz, 12 frames cover 11 x 11264 + 32768 = 156672 samples, so the end is 14210. That end is
// measured from the first kept sample and does not include the skipped silence; with no frames it
// is 0.
void Span(const FpEngine* e, uint32_t* start, uint32_t* end) {
    uint32_t frames = FrameAnalyzerGetFrameCount(e->analyser);
    double rate = e->analysis_rate;
    if (start) *start = static_cast<uint32_t>(e->samples_skipped * 1000.0 / rate);
    if (end)
        *end = frames ? static_cast<uint32_t>(
                            (static_cast<double>(frames - 1) * e->hop + e->frame_size) * 1000.0 / rate)
                      : 0;
}
}  // namespace

FpStatus FpEngineGetVector(FpEngine* e, void* buffer, uint32_t size, uint32_t* start_ms, uint32_t* end_ms) {
    if (!e || !buffer || size < FrameAnalyzerGetVectorSize(e->analyser)) return FP_STATUS_BAD_ARGUMENT;
    // With a frame limit the vector is available only once all frames are held; without one, the
    // copy below decides.
    if (e->frame_count && !FrameAnalyzerIsComplete(e->analyser)) return FP_STATUS_NOT_READY;
    // Copying nothing means not ready only if the vector should have a size; an empty vector is a
    // valid result.
    if (FrameAnalyzerCopyVector(e->analyser, buffer, size) == 0 && FrameAnalyzerGetVectorSize(e->analyser) != 0)
        return FP_STATUS_NOT_READY;
    Span(e, start_ms, end_ms);
    return FP_STATUS_OK;
}

FpStatus FpEngineGetRawSize(const FpEngine* e, uint32_t* size) {
    if (!e || !size) return FP_STATUS_BAD_ARGUMENT;
    // The 8 bytes are the two header words that FpEngineGetRaw puts in front of the analyser's
    // data.
    uint64_t raw = 8 + FrameAnalyzerGetRawSize(e->analyser);
    if (raw > 0xFFFFFFFFull) return FP_STATUS_NO_MEMORY;
    *size = static_cast<uint32_t>(raw);
    return FP_STATUS_OK;
}

FpStatus FpEngineGetRaw(FpEngine* e, void* buffer, uint32_t size, uint32_t* start_ms, uint32_t* end_ms) {
    if (!e || !buffer || size < 8 + FrameAnalyzerGetRawSize(e->analyser)) return FP_STATUS_BAD_ARGUMENT;
    auto* p = static_cast<uint8_t*>(buffer);
    const uint32_t head[2] = {1, e->samples_skipped};
    // Written byte by byte, lowest first, to match the reader in FpEngineLoadFrames. The header is
    // already in the buffer when serialising reports that there is nothing to store.
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b) p[4 * w + b] = static_cast<uint8_t>(head[w] >> (8 * b));
    if (FrameAnalyzerSerialize(e->analyser, p + 8, size - 8) == 0) {
        if (start_ms) *start_ms = 0;
        if (end_ms) *end_ms = 0;
        return FP_STATUS_NOT_READY;
    }
    Span(e, start_ms, end_ms);
    return FP_STATUS_OK;
}

FpStatus FpEngineFindSignalStart(FpEngine* e, const void* data, uint32_t length, uint32_t* silent_bytes) {
    if (!e || !data || !silent_bytes || e->block_align == 0) return FP_STATUS_BAD_ARGUMENT;
    *silent_bytes = 0;
    // Takes the place of the ring, whose contents and positions stay as they are. The resampler
    // and the gate are the engine's own, however, and this call advances them.
    float local[1024];
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t offset = 0, silent = 0;
    // Looks at no more than 1024 samples at the analysis rate, ending sooner when the input runs
    // out or the gate finds a signal.
    while (offset < length && silent < 1024) {
        Converted c = ConvertAndResample(e, length - offset, bytes + offset, local, 1024 - silent);
        if (c.bytes_used == 0) break;
        offset += c.bytes_used;
        uint32_t d = SilenceGateFindStart(e->gate, local, c.samples_made);
        silent += d;
        if (d < c.samples_made) break;
    }
    // The count is in analysis-rate samples; the resampler's input count times block_align
    // converts it to input bytes, capped at the largest 32-bit value.
    if (silent > 1024) silent = 1024;
    *silent_bytes = static_cast<uint32_t>(std::min<uint64_t>(
        ResamplerInputCount(e->resampler, silent) * e->block_align, 0xFFFFFFFFull));
    return FP_STATUS_OK;
}
