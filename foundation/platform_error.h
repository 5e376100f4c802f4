// PlatformError: the foundation library's 32-bit result codes, 0x90MMEEEE (module MM, error EEEE); 0 is success.
#pragma once

#include <cstdint>

typedef uint32_t PlatformError;

#define PLAT_OK 0u
#define PLAT_ERROR(module, error) (0x90000000u | ((uint32_t)(module) << 16) | (uint32_t)(error))
#define PLAT_ERROR_MODULE(code) (((code) >> 16) & 0xFFu)
#define PLAT_ERROR_CODE(code) ((code) & 0xFFFFu)

// Modules (MM).
#define PLAT_MOD_XML 0x03u
#define PLAT_MOD_CIPHER 0x07u
#define PLAT_MOD_BUFFER 0x0au
#define PLAT_MOD_BASE64 0x0cu
#define PLAT_MOD_MEMORY 0x10u
#define PLAT_MOD_FILE 0x11u
#define PLAT_MOD_CODEC 0x15u
#define PLAT_MOD_XMLFILE 0x17u
#define PLAT_MOD_UNICODE 0x1bu
#define PLAT_MOD_CONTAINER 0x1fu
#define PLAT_MOD_RANDOM 0x21u

// Generic errors (EEEE), used by every module.
#define PLAT_ERR_NO_MEMORY 0x0001u
#define PLAT_ERR_NOT_FOUND 0x0002u
#define PLAT_ERR_BAD_ARGUMENT 0x0004u
#define PLAT_ERR_ALREADY_INITIALISED 0x0005u
#define PLAT_ERR_NOT_INITIALISED 0x0006u
#define PLAT_ERR_FAILED 0x0009u
#define PLAT_ERR_NO_ROOM 0x000au
#define PLAT_ERR_CORRUPT 0x000bu
#define PLAT_ERR_INTERNAL 0x000fu

// Module-specific errors (full codes).
#define PLAT_ERR_XML_SYNTAX 0x90030361u
#define PLAT_ERR_XML_BAD_CHAR 0x90030362u
#define PLAT_ERR_XML_END 0x90030363u
#define PLAT_ERR_CODEC_VERSION 0x90150405u
#define PLAT_ERR_CODEC_DATA 0x90150441u
#define PLAT_ERR_CODEC_UNKNOWN 0x901505c1u

// File layer (module PLAT_MOD_FILE).
#define PLAT_ERR_FILE_ACCESS 0x90110047u
#define PLAT_ERR_FILE_NOT_FOUND 0x90110048u
#define PLAT_ERR_FILE_EXISTS 0x90110049u
#define PLAT_ERR_FILE_NO_SPACE 0x9011004au
#define PLAT_ERR_FILE_TOO_MANY 0x9011004bu
#define PLAT_ERR_FILE_BAD_HANDLE 0x9011004cu
#define PLAT_ERR_FILE_BAD_PATH 0x9011004du

// Unicode conversion (module PLAT_MOD_UNICODE).
#define PLAT_ERR_UNICODE_RANGE 0x901b0801u      // code point out of range for the target
#define PLAT_ERR_UNICODE_MALFORMED 0x901b0802u  // malformed input
#define PLAT_ERR_UNICODE_NO_BOM 0x901b0803u     // the required byte-order mark is missing
