// The fingerprinter and fingerprint interfaces. Both families are dual: slots 0-2 IUnknown,
// 3-6 IDispatch, then the methods below in slot order. Every `long` of the type library is LONG.
#pragma once

#include "idl/module_ids.h"  // CLSID_PoltFonolixFingerprinter, CLSID_PoltFonolixFingerprint
#include "platform/com.h"

// Declares the COM contracts for producing a fingerprint and reading it. A fingerprinter hands out
// fingerprint objects from a file name or from audio passed in as a begin, write, end sequence.
// The fingerprint then exposes its data as text properties. Methods are called by table position,
// so reordering or inserting one breaks callers built against the old layout.
struct IFingerprintImpl : IDispatch {
    POLT_INTERFACE_ID(0x8C6FA0D1, 0xB611, 0x453E, 0x92, 0x27, 0x3F, 0x11, 0xAF, 0xF4, 0x74, 0x27);
    STDMETHOD(SetFPData)(char* data, LONG length) = 0;          // 7
    STDMETHOD(get_Type)(BSTR* pVal) = 0;                        // 8
    STDMETHOD(get_Version)(BSTR* pVal) = 0;                     // 9
    STDMETHOD(get_Signature)(BSTR* pVal) = 0;                   // 10
    // Numeric-looking properties are BSTRs too, so a caller must convert the text before
    // calculating, and free it with SysFreeString.
    STDMETHOD(get_Channels)(BSTR* pVal) = 0;                    // 11
    STDMETHOD(get_SampleRate)(BSTR* pVal) = 0;                  // 12
    STDMETHOD(get_SampleSize)(BSTR* pVal) = 0;                  // 13
    STDMETHOD(get_Offset)(BSTR* pVal) = 0;                      // 14
    STDMETHOD(get_Duration)(BSTR* pVal) = 0;                    // 15
    STDMETHOD(get_Units)(BSTR* pVal) = 0;                       // 16
};

// The class's default interface; adds nothing to IFingerprintImpl.
struct IPoltFonolixFingerprint : IFingerprintImpl {
    // The table matches the base, but the separate identifier makes this a distinct QueryInterface
    // target.
    POLT_INTERFACE_ID(0x94A7AE92, 0xDF77, 0x4653, 0x87, 0x7C, 0xA0, 0x3C, 0x1D, 0x1D, 0x1C, 0x60);
};

struct IPoltFonolixFingerprinter : IDispatch {
    POLT_INTERFACE_ID(0x33795D4F, 0x5F11, 0x4D62, 0x9A, 0xE9, 0x0D, 0x1A, 0x58, 0xF6, 0x9B, 0x45);
    STDMETHOD(GetSetting)(BSTR name, BSTR* pVal) = 0;                                   // 7
    STDMETHOD(SetSetting)(BSTR name, BSTR value) = 0;                                   // 8
    STDMETHOD(GetFileFingerprint)(BSTR Filename, IPoltFonolixFingerprint** pVal) = 0;   // 9
    STDMETHOD(BeginAudioStream)(LONG sample_rate, LONG sample_bits, LONG channel_count) = 0;  // 10
    STDMETHOD(WriteAudioData)(void* buffer, LONG length) = 0;                           // 11
    STDMETHOD(EndAudioStream)(IPoltFonolixFingerprint** pVal) = 0;                      // 12
};

// New methods are appended from slot 13, so slots 7 to 12 stay valid for callers holding the base
// interface.
struct IPoltFonolixFingerprinter2 : IPoltFonolixFingerprinter {
    POLT_INTERFACE_ID(0x26B263B3, 0x57CD, 0x42FD, 0xAA, 0x48, 0xE5, 0x05, 0xB4, 0x78, 0x00, 0x55);
    // Completion is reported through b_complete, separately from the HRESULT.
    STDMETHOD(WriteAudioData2)(void* buffer, LONG length, LONG* b_complete) = 0;                  // 13
    STDMETHOD(FingerprintSerialize)(IPoltFonolixFingerprint* pFingerprint, BSTR* pSerialized) = 0;  // 14
    STDMETHOD(FingerprintDeserialize)(BSTR serialized, IPoltFonolixFingerprint** ppFingerprint) = 0;  // 15
};

// Result codes of facility 766 used by the fingerprinter (type-library enumeration POLTFonolix_Results).
inline constexpr HRESULT POLTFonolix_FPNotAcquired = 2;  // a success value
// The top bit is set, so FAILED() is true; the facility bits 0x2FE are 766 and the low word is
// code 1.
inline constexpr HRESULT POLTFonolix_UnsupportedFileFormat = static_cast<HRESULT>(0xC2FE0001u);
inline constexpr HRESULT POLTFonolix_UnsupportedAudioFormat = static_cast<HRESULT>(0xC2FE0002u);
// Code 3 is skipped here because idl/manager.h defines it as POLTFonolix_UnknownAlgorithm.
inline constexpr HRESULT POLTFonolix_UnknownSetting = static_cast<HRESULT>(0xC2FE0004u);
