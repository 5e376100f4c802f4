/*
 * Turns audio fed in through Write into a FINGERPRINT XML document. The constructor reads the
 * optional configuration text over the defaults and only then creates the engine from the result.
 * Each Write goes to the engine as PCM or as raw frames, and GetDocument fetches the engine's
 * output, renders it through BuildDocument and caches the text until Reset. Most methods test the
 * engine pointer, because a constructor that failed leaves it null. Compute time accumulates
 * across construction, Write and output extraction, while total time runs from the creation time.
 */
#include "fingerprint/fp_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "fingerprint/fp_base64.h"
#include "fingerprint/fp_xml.h"
#include "platform/misc.h"

namespace {

// Elapsed relies on unsigned subtraction, so it stays right when the 32-bit tick count wraps:
// start 0xFFFFFFF0 and now 0x10 give 0x20, 32 ms.
struct Timer {
    uint32_t start = GetTickCount();
    uint32_t Elapsed() const { return GetTickCount() - start; }
};

// Frees the tree on every way out of a scope, early returns and exceptions included; a root that
// is still null is ignored by FpXmlFreeTree.
struct TreeOwner {
    FpXmlElement* root = nullptr;
    ~TreeOwner() { FpXmlFreeTree(root); }
};

// fmt must consume exactly one double; snprintf cuts the result to 31 characters, ample for the %g
// used here.
std::string Format(const char* fmt, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

// Joins the values with single blanks and puts none at either end: the bytes FF FF 02 00 at 16
// bits on a little-endian machine give "-1 2". A count of 0 gives an empty string. Any width other
// than 8 or 16 is read as 32-bit words, so data must hold count times that width.
std::string FormatSignedValues(const void* data, uint32_t count, uint32_t bits) {
    std::string out;
    out.reserve(static_cast<size_t>(count) * 7);  // "-32768 " and shorter: one allocation
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        long v = 0;
        if (bits == 8) {
            v = static_cast<int8_t>(p[i]);
        } else if (bits == 16) {
            int16_t s;
            // memcpy rather than a pointer cast, since data need not be aligned for the wider
            // type.
            std::memcpy(&s, p + 2 * i, 2);
            v = s;
        } else {
            int32_t w;
            std::memcpy(&w, p + 4 * i, 4);
            v = w;
        }
        char buf[24];
        std::snprintf(buf, sizeof buf, "%s%ld", i ? " " : "", v);
        out += buf;
    }
    return out;
}

// Never throws a status at the caller: the result goes out through status, which may be null. It
// starts as no-memory and keeps that value when no default configuration could be made, in which
// case engine_ stays null too.
FingerprintSession::FingerprintSession(uint32_t sample_rate, uint32_t sample_bits, uint32_t channels,
                                       const char* config_text, FpStatus* status)
    : channels_(channels), sample_rate_(sample_rate), sample_size_(sample_bits) {
    Timer timer;
    creation_time_ = timer.start;
    FpStatus st = FP_STATUS_NO_MEMORY;
    config_ = FpConfigCreateDefault();
    if (config_) {
        // Must come before FpEngineCreate, which is handed config_, and needs config_ to exist
        // because the parsed values are written into it. Null and empty text both mean the
        // defaults.
        if (config_text && *config_text) ReadConfiguration(config_text);
        st = FpEngineCreate(channels, sample_rate, sample_bits, config_, &engine_);
    }
    compute_time_ += timer.Elapsed();
    if (status) *status = st;
}

FingerprintSession::~FingerprintSession() {
    FpEngineDestroy(engine_);
    FpConfigFree(config_);
}

// Overlays config_ with whatever the text supplies. A text that does not parse changes nothing and
// is not reported, and an element that is absent keeps its default.
void FingerprintSession::ReadConfiguration(const char* text) {
    TreeOwner doc;
    if (FpXmlParseStr(text, &doc.root) != FPXML_OK) return;
    // The path starts below the root, whose own name is not checked, so any root with an SV_CONFIG
    // child will do. The returned pointers belong to doc and die with it, which is why
    // version_text_ takes a copy.
    auto get = [&](const char* key) { return FpXmlGetChildPathValue(doc.root, (std::string("SV_CONFIG/") + key).c_str()); };
    if (const char* v = get("INPUT_FORMAT")) {
        // Any other spelling, or another letter case, leaves the format as it was.
        if (!std::strcmp(v, "PCM")) input_format_ = FP_INPUT_PCM;
        else if (!std::strcmp(v, "Raw")) input_format_ = FP_INPUT_RAW;
    }
    if (const char* v = get("OUTPUT_FORMAT")) {
        if (!std::strcmp(v, "Traditional")) output_format_ = FP_OUTPUT_TRADITIONAL;
        else if (!std::strcmp(v, "Raw")) output_format_ = FP_OUTPUT_RAW;
    }
    if (const char* v = get("FP_VERSION")) {
        version_text_ = v;
        has_version_text_ = true;
    }
    // The field's own type is deduced and used for the cast, so one lambda serves signed and
    // unsigned settings alike.
    auto read_int = [&](const char* key, auto& field) {
        if (const char* v = get(key)) field = static_cast<std::remove_reference_t<decltype(field)>>(std::atol(v));
    };
    read_int("SKIP_INITIAL_SILENCE", config_->skip_initial_silence);
    read_int("MIN_SIGNAL_WIDTH", config_->gate_width);
    read_int("MIN_SIGNAL_HEIGHT", config_->gate_threshold);
    read_int("SIGNAL_CLIP_THRESHOLD", config_->gate_clip);
    read_int("HIST_EQ_BIN_COUNT", config_->hist_bins);
    if (const char* v = get("SAMPLE_RATE")) config_->sample_rate = static_cast<float>(std::atof(v));
    read_int("LOG2_FRAME_SAMPLES", config_->log2_frame_samples);
    read_int("HALF_DCT_MODE", config_->half_dct_mode);
    read_int("FRAME_SAMPLE_OFFSET", config_->hop);
    if (const char* v = get("FREQ_BAND_LIST")) {
        std::vector<float> list;
        const char* p = v;
        for (;;) {
            char* end = nullptr;
            double d = std::strtod(p, &end);
            // strtod leaves end at p when no number follows, which ends the list at the closing
            // NUL or at the first unreadable word: "300 2000 x" yields 300 and 2000.
            if (end == p) break;
            list.push_back(static_cast<float>(d));
            p = end;
        }
        FpConfigSetBandList(config_, list.data(), static_cast<uint32_t>(list.size()));
    }
    read_int("FRAME_COUNT", config_->frame_count);
    read_int("FRAME_OFFSET", config_->frame_offset);
    read_int("TRAD_SCALING_FACTOR", config_->trad_scale);
}

// May be called repeatedly. It does not touch a document that is already cached, so GetDocument
// keeps returning the earlier text until Reset.
FpStatus FingerprintSession::Write(const void* data, uint32_t length) {
    if (!engine_) return FP_STATUS_BAD_ARGUMENT;
    Timer timer;
    FpStatus st;
    if (input_format_ == FP_INPUT_RAW) {
        st = FpEngineLoadFrames(engine_, data, length);
    } else {
        st = FpEngineFeedPcm(engine_, data, length);
        // Widened to 64 bits so the product cannot overflow. With 16-bit stereo a frame is 4
        // bytes, so 4096 bytes count as 1024 frames; raw input is not counted and leaves the
        // duration at 0.
        uint64_t frame_bytes = static_cast<uint64_t>(sample_size_ / 8) * channels_;
        // The test avoids a division by zero for sample sizes under 8 bits or zero channels.
        if (frame_bytes) frames_fed_ += static_cast<uint32_t>(length / frame_bytes);
    }
    compute_time_ += timer.Elapsed();
    return st;
}

FpStatus FingerprintSession::IsComplete() const {
    // A session without an engine also reports not ready, not an error.
    return engine_ && FpEngineIsComplete(engine_) ? FP_STATUS_COMPLETE : FP_STATUS_NOT_READY;
}

// Invalidates the text pointer handed out by GetDocument. Times and the fed-frame count carry on;
// Restart is what clears those.
void FingerprintSession::Reset() {
    if (engine_) FpEngineReset(engine_);
    document_.clear();
    has_document_ = false;
}

bool FingerprintSession::Restart(uint32_t sample_rate, uint32_t sample_bits, uint32_t channels) {
    if (!engine_ || sample_rate != sample_rate_ || sample_bits != sample_size_ || channels != channels_) return false;
    Reset();
    creation_time_ = GetTickCount();
    compute_time_ = 0;
    // Zero is what GetDocument takes as "not measured yet", so the next document gets a fresh
    // total.
    total_time_ = 0;
    frames_fed_ = 0;
    return true;
}

FpStatus FingerprintSession::FindSignalStart(const void* data, uint32_t length, uint32_t* silent_bytes) {
    if (!engine_) return FP_STATUS_BAD_ARGUMENT;
    return FpEngineFindSignalStart(engine_, data, length, silent_bytes);
}

uint32_t FingerprintSession::GetDurationMs() const {
    if (sample_rate_ == 0) return 0;
    // Adding half the rate rounds to the nearest millisecond: 1000 frames at 11025 Hz are 90.7 ms,
    // computed as 1005512 / 11025 = 91. The 64-bit product matters because frames times 1000
    // passes 32 bits after about 97 seconds at 44100 Hz.
    return static_cast<uint32_t>((static_cast<uint64_t>(frames_fed_) * 1000 + sample_rate_ / 2) / sample_rate_);
}

uint32_t FingerprintSession::GetTotalTimeMs() {
    // Stored as well as returned: a nonzero value set here before the first GetDocument is the
    // TOTAL_TIME that document will show.
    total_time_ = GetTickCount() - creation_time_;
    return total_time_;
}

// Builds the text on the first successful call and afterwards returns the cached copy. Failures
// are not cached, so a later call, for example once more audio has arrived, tries again.
FpStatus FingerprintSession::GetDocument(const char** text, uint32_t* length) {
    if (!text || !length) return FP_STATUS_BAD_ARGUMENT;
    if (has_document_) {
        *text = document_.c_str();
        *length = static_cast<uint32_t>(document_.size());
        return FP_STATUS_OK;
    }
    if (!engine_) return FP_STATUS_BAD_ARGUMENT;
    Timer timer;
    uint32_t size = 0;
    FpStatus st = output_format_ == FP_OUTPUT_RAW ? FpEngineGetRawSize(engine_, &size)
                                                   : FpEngineGetVectorSize(engine_, &size);
    if (st != FP_STATUS_OK) return st;
    std::vector<uint8_t> output;
    try {
        // At least one byte, so that data() is a real pointer even for an empty result; the engine
        // is still told the true size.
        output.resize(size ? size : 1);
    } catch (const std::bad_alloc&) {
        return FP_STATUS_NO_MEMORY;
    }
    uint32_t start = 0, end = 0;
    st = output_format_ == FP_OUTPUT_RAW ? FpEngineGetRaw(engine_, output.data(), size, &start, &end)
                                         : FpEngineGetVector(engine_, output.data(), size, &start, &end);
    // Added before BuildDocument runs, because COMP_TIME is written from compute_time_; the
    // rendering itself is therefore not included.
    compute_time_ += timer.Elapsed();
    if (total_time_ == 0) total_time_ = GetTickCount() - creation_time_;
    if (st != FP_STATUS_OK) return st;
    st = BuildDocument(output.data(), size, start, end);
    if (st != FP_STATUS_OK) return st;
    *text = document_.c_str();
    *length = static_cast<uint32_t>(document_.size());
    return FP_STATUS_OK;
}

FpStatus FingerprintSession::BuildDocument(const void* output, uint32_t size, uint32_t start_ms, uint32_t end_ms) {
    try {
        TreeOwner doc;
        doc.root = FpXmlCreateElementStr("FINGERPRINT", nullptr);
        if (!doc.root) return FP_STATUS_NO_MEMORY;
        FpXmlElement* root = doc.root;
        // r is threaded through every call below: after the first failure each FpXmlAdd function
        // returns it untouched, so elements left null by the failure are never used and one test
        // at the end suffices.
        int32_t r = FPXML_OK;
        r = FpXmlAddAttribute(root, r, "ALG", GetAlgorithmName());
        r = FpXmlAddAttribute(root, r, "VERSION", has_version_text_ ? version_text_.c_str() : GetAlgorithmVersion());
        r = FpXmlAddAttribute(root, r, "BUILD", GetFingerprintBuild());

        FpXmlElement* data = nullptr;
        if (output_format_ == FP_OUTPUT_RAW) {
            char* b64 = nullptr;
            size_t b64_len = 0;
            // After an earlier failure the encoding is skipped and b64 stays null. FpXmlAddChild
            // copies the text, so the buffer can be freed straight away.
            if (!r && FpBase64EncodeAlloc(output, size, &b64, &b64_len, true) != 0) r = FPXML_NO_MEMORY;
            r = FpXmlAddChild(root, r, "DATA", b64, &data);
            std::free(b64);
            r = FpXmlAddAttribute(data, r, "TYPE", "BINARY");
            // COUNT is bytes here but values in the other branch, where 256 bytes give a COUNT of
            // 128.
            r = FpXmlAddAttributeUInt(data, r, "COUNT", size);
            r = FpXmlAddAttribute(data, r, "ENCODING", "Base64");
        } else {
            const uint32_t bits = 16, count = size / (bits / 8);
            std::string values = FormatSignedValues(output, count, bits);
            r = FpXmlAddChild(root, r, "DATA", values.c_str(), &data);
            char type[32];
            std::snprintf(type, sizeof type, "SIGNED_INT_%d", static_cast<int>(bits));
            r = FpXmlAddAttribute(data, r, "TYPE", type);
            r = FpXmlAddAttributeInt(data, r, "COUNT", static_cast<int32_t>(count));
            r = FpXmlAddAttribute(data, r, "ENCODING", "ASCII");
            r = FpXmlAddAttribute(data, r, "SEPARATOR", " ");
        }
        FpXmlElement* e = nullptr;
        r = FpXmlAddChildInt(root, r, "COMP_TIME", static_cast<int32_t>(compute_time_), &e);
        r = FpXmlAddAttribute(e, r, "UNITS", "ms");
        r = FpXmlAddChildInt(root, r, "TOTAL_TIME", static_cast<int32_t>(total_time_), &e);
        r = FpXmlAddAttribute(e, r, "UNITS", "ms");
        FpXmlElement* audio = nullptr;
        r = FpXmlAddChild(root, r, "AUDIO", nullptr, &audio);
        r = FpXmlAddChildInt(audio, r, "CHANNELS", static_cast<int32_t>(channels_), nullptr);
        r = FpXmlAddChildInt(audio, r, "SAMPLE_RATE", static_cast<int32_t>(sample_rate_), nullptr);
        r = FpXmlAddChildInt(audio, r, "SAMPLE_SIZE", static_cast<int32_t>(sample_size_), nullptr);
        r = FpXmlAddChildInt(audio, r, "OFFSET", static_cast<int32_t>(start_ms), &e);
        r = FpXmlAddAttribute(e, r, "UNITS", "ms");
        r = FpXmlAddChildInt(audio, r, "DURATION", static_cast<int32_t>(end_ms), &e);
        r = FpXmlAddAttribute(e, r, "UNITS", "ms");
        if (work_order_ && !work_order_->work_order_id.empty())
            r = FpXmlAddChild(root, r, "WORKORDER_ID", work_order_->work_order_id.c_str(), nullptr);

        // Written with the names ReadConfiguration looks up, so keep both lists in step. Input and
        // output format and FP_VERSION are not among them, so a session configured from this
        // document gets the default formats.
        const FpConfig* c = config_;
        FpXmlElement* sv = nullptr;
        r = FpXmlAddChild(root, r, "SV_CONFIG", nullptr, &sv);
        r = FpXmlAddAttribute(sv, r, "VERSION", "1.0");
        r = FpXmlAddChildInt(sv, r, "SKIP_INITIAL_SILENCE", c->skip_initial_silence, nullptr);
        if (c->skip_initial_silence) {
            r = FpXmlAddChildInt(sv, r, "MIN_SIGNAL_WIDTH", static_cast<int32_t>(c->gate_width), nullptr);
            r = FpXmlAddChildInt(sv, r, "MIN_SIGNAL_HEIGHT", static_cast<int32_t>(c->gate_threshold), nullptr);
            r = FpXmlAddChildInt(sv, r, "SIGNAL_CLIP_THRESHOLD", c->gate_clip, nullptr);
        }
        r = FpXmlAddChildInt(sv, r, "HIST_EQ_BIN_COUNT", static_cast<int32_t>(c->hist_bins), nullptr);
        r = FpXmlAddChild(sv, r, "SAMPLE_RATE", Format("%g", c->sample_rate).c_str(), nullptr);
        r = FpXmlAddChildInt(sv, r, "LOG2_FRAME_SAMPLES", static_cast<int32_t>(c->log2_frame_samples), nullptr);
        r = FpXmlAddChildInt(sv, r, "HALF_DCT_MODE", c->half_dct_mode, nullptr);
        std::string bands;
        bands.reserve(c->band_list.size() * 8);
        for (size_t i = 0; i < c->band_list.size(); ++i) {
            if (i) bands += ' ';
            bands += Format("%g", c->band_list[i]);
        }
        r = FpXmlAddChild(sv, r, "FREQ_BAND_LIST", bands.c_str(), nullptr);
        r = FpXmlAddChildInt(sv, r, "FRAME_SAMPLE_OFFSET", static_cast<int32_t>(c->hop), nullptr);
        r = FpXmlAddChildInt(sv, r, "FRAME_COUNT", static_cast<int32_t>(c->frame_count), nullptr);
        r = FpXmlAddChildInt(sv, r, "FRAME_OFFSET", static_cast<int32_t>(c->frame_offset), nullptr);
        if (output_format_ == FP_OUTPUT_TRADITIONAL)
            r = FpXmlAddChildInt(sv, r, "TRAD_SCALING_FACTOR", static_cast<int32_t>(c->trad_scale), nullptr);
        if (r != FPXML_OK) return FP_STATUS_NO_MEMORY;

        char* text = FpXmlToString(root, false, true, true);
        if (!text) return FP_STATUS_NO_MEMORY;
        document_.assign(text);
        std::free(text);
        // Set last, so a build that failed at any step leaves nothing for GetDocument to return as
        // cached.
        has_document_ = true;
        return FP_STATUS_OK;
    } catch (const std::bad_alloc&) {
        return FP_STATUS_NO_MEMORY;
    }
}
