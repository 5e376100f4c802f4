// Host-supplied fingerprint texts: the XML parser, the path readers, the writer and the raw-frame loader
// must take any bytes without a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fingerprint/fp_base64.h"
#include "fingerprint/fp_engine.h"
#include "fingerprint/fp_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy puts a terminating zero after the input for functions that take c_str(), while the
    // size still covers zero bytes inside it.
    std::string text(reinterpret_cast<const char*>(data), size);
    FpXmlElement* root = nullptr;
    if (FpXmlParse(text.c_str(), text.size(), &root) == FPXML_OK) {
        for (const char* path : {"FINGERPRINT/ALG", "FINGERPRINT/DATA", "FINGERPRINT/AUDIO/DURATION/UNITS", "a/b/c"})
            FpXmlGetPathValue(root, path);
        FpXmlGetChildPathValue(root, "SV_CONFIG/FREQ_BAND_LIST");
        std::free(FpXmlToDocument(root, true));
        FpXmlFreeTree(root);
    }
    uint8_t* bytes = nullptr;
    size_t n = 0;
    if (FpBase64DecodeAlloc(text.c_str(), text.size(), &bytes, &n) == 0) std::free(bytes);

    // One configuration is made on the first call and shared by the engines of later calls; it is
    // not freed, so it stays valid for them.
    static FpConfig* config = FpConfigCreateDefault();
    FpEngine* engine = nullptr;
    if (FpEngineCreate(1, 11025, 16, config, &engine) == FP_STATUS_OK) {
        // The vector is asked for whether or not the frames were accepted, so an engine that
        // refused its input is exercised too.
        FpEngineLoadFrames(engine, data, static_cast<uint32_t>(size));
        uint16_t vector[30];
        FpEngineGetVector(engine, vector, sizeof vector, nullptr, nullptr);
        FpEngineDestroy(engine);
    }
    return 0;
}
