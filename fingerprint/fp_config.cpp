/*
 * Provides the algorithm's identity strings and manages the lifetime and band list of its
 * settings.
 */
#include "fingerprint/fp_config.h"

#include <new>

namespace {
// 15 bands, (low, high) in Hz.
constexpr float kDefaultBands[30] = {0.0f,    99.8f,   99.8f,   200.0f,  200.0f,  299.8f,  299.8f,  400.0f,
                                     400.0f,  510.0f,  510.0f,  630.0f,  630.0f,  769.9f,  769.9f,  920.0f,
                                     920.0f,  1080.0f, 1080.0f, 1269.8f, 1269.8f, 1480.0f, 1480.0f, 1719.8f,
                                     1719.8f, 2000.0f, 2000.0f, 2320.0f, 2320.0f, 2700.0f};
}  // namespace

const char* GetAlgorithmName() { return "Sorvandelle"; }
const char* GetAlgorithmVersion() { return "1.1"; }
const char* GetFingerprintBuild() { return "1.3.3"; }

FpConfig* FpConfigCreateDefault() {
    try {
        // The member initialisers of FpConfig set everything else; only the band list has to be
        // filled in here.
        auto* config = new FpConfig;
        config->band_list.assign(std::begin(kDefaultBands), std::end(kDefaultBands));
        return config;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void FpConfigFree(FpConfig* config) { delete config; }

bool FpConfigCopyBandList(const FpConfig* config, float** list, uint32_t* count) {
    if (!config || !list || !count) return false;
    auto n = static_cast<uint32_t>(config->band_list.size());
    // Allocates at least one element, so an empty list still gives the caller an array to delete,
    // with a count of 0.
    float* copy = new (std::nothrow) float[n ? n : 1];
    if (!copy) return false;
    for (uint32_t i = 0; i < n; ++i) copy[i] = config->band_list[i];
    *list = copy;
    *count = n;
    return true;
}

bool FpConfigSetBandList(FpConfig* config, const float* list, uint32_t count) {
    // A null list is accepted together with a count of 0 and empties the band list.
    if (!config || (!list && count)) return false;
    try {
        // The copy is complete before the settings change and swap cannot throw, so running out of
        // memory leaves the old list in place.
        std::vector<float> copy(list, list + count);
        config->band_list.swap(copy);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
