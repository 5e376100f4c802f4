#include "foundation/tagged_text.h"

#include <cstring>

#include "foundation/base64.h"
#include "foundation/keys.h"
#include "foundation/kv1.h"
#include "foundation/memory.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_writer.h"

namespace {

constexpr PlatformError kBadArgument = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_BAD_ARGUMENT);
constexpr PlatformError kNoMemory = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_NO_MEMORY);
constexpr PlatformError kTooLong = PLAT_ERROR(PLAT_MOD_CONTAINER, PLAT_ERR_NO_ROOM);

bool ValidTag(const char* tag) { return tag != nullptr && std::strlen(tag) == TAGGED_TEXT_TAG_LENGTH; }

}  // namespace

extern "C" {

PlatformError TaggedTextEncode(const char* tag, const char* text, char** out) {
    if (out != nullptr) *out = nullptr;
    if (!ValidTag(tag) || text == nullptr || out == nullptr) return kBadArgument;
    size_t textLength = std::strlen(text);
    if (textLength > UINT32_MAX) return kBadArgument;

    uint8_t* block = nullptr;
    uint32_t blockLength = 0;
    PlatformError error = Kv1Encode(text, static_cast<uint32_t>(textLength), &block, &blockLength, KV1_ENCIPHERED,
                                    FoundationTaggedTextKey());
    if (error != PLAT_OK) return error;
    char* base64 = nullptr;
    uint32_t base64Length = 0;  // counts the NUL
    error = Base64Encode(block, blockLength, &base64, &base64Length, 1);
    MemFree(block);
    if (error != PLAT_OK) return kNoMemory;  // the arguments are sound: only its allocation can fail

    size_t total = size_t{base64Length} + TAGGED_TEXT_TAG_LENGTH;
    auto* tagged = static_cast<char*>(MemAlloc(total));
    if (tagged == nullptr) {
        MemFree(base64);
        return kNoMemory;
    }
    std::memcpy(tagged, tag, TAGGED_TEXT_TAG_LENGTH);
    std::memcpy(tagged + TAGGED_TEXT_TAG_LENGTH, base64, base64Length);
    tagged[total - 1] = '\0';
    MemFree(base64);
    *out = tagged;
    return PLAT_OK;
}

PlatformError TaggedTextDecode(const char* tag, const char* tagged, char** text) {
    if (text != nullptr) *text = nullptr;
    if (!ValidTag(tag) || tagged == nullptr || text == nullptr) return kBadArgument;
    if (std::strncmp(tagged, tag, TAGGED_TEXT_TAG_LENGTH) != 0) return kBadArgument;
    const char* base64 = tagged + TAGGED_TEXT_TAG_LENGTH;
    size_t base64Length = strnlen(base64, TAGGED_TEXT_MAX_LENGTH - TAGGED_TEXT_TAG_LENGTH + 1);
    if (base64Length > TAGGED_TEXT_MAX_LENGTH - TAGGED_TEXT_TAG_LENGTH) return kTooLong;

    uint8_t* block = nullptr;
    uint32_t blockLength = 0;
    PlatformError error = Base64Decode(base64, static_cast<uint32_t>(base64Length), &block, &blockLength, 0);
    if (error != PLAT_OK) return error;
    uint8_t* data = nullptr;
    uint32_t dataLength = 0;
    error = Kv1Decode(block, blockLength, &data, &dataLength, FoundationTaggedTextKey());
    MemFree(block);
    if (error != PLAT_OK) return error;

    auto* result = static_cast<char*>(MemAlloc(size_t{dataLength} + 1));
    if (result == nullptr) {
        MemFree(data);
        return kNoMemory;
    }
    if (dataLength != 0) std::memcpy(result, data, dataLength);
    result[dataLength] = '\0';
    MemFree(data);
    *text = result;
    return PLAT_OK;
}

PlatformError XmlToTaggedText(const char* tag, const XmlNode* tree, char** out) {
    if (out != nullptr) *out = nullptr;
    if (tree == nullptr || out == nullptr) return kBadArgument;
    char* text = XmlToString(tree, 1, 1, 1);
    if (text == nullptr) return kNoMemory;
    PlatformError error = TaggedTextEncode(tag, text, out);
    MemFree(text);
    return error;
}

PlatformError TaggedTextToXml(const char* tag, const char* tagged, XmlNode** tree) {
    if (tree != nullptr) *tree = nullptr;
    if (tree == nullptr) return kBadArgument;
    char* text = nullptr;
    PlatformError error = TaggedTextDecode(tag, tagged, &text);
    if (error != PLAT_OK) return error;
    error = XmlParseStr(text, tree);
    MemFree(text);
    return error;
}

}  // extern "C"
