// RIFF file reading in place of the multimedia file I/O. Every chunk size is checked against the
// chunk that encloses it and against the file: a chunk that runs past either is refused
// (MMIOERR_INVALIDFILE), so no read ever trusts a size from the file. Two exceptions read what streaming
// writers and cut recordings leave: an outer RIFF chunk whose size is 0 or runs past the file, and a
// "data" chunk that runs past the end of the file, are taken up to the end of the file.
#pragma once

#include "platform/types.h"

using FOURCC = DWORD;
struct HMMIO__;
using HMMIO = HMMIO__*;
using HPSTR = char*;
using MMRESULT = UINT;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}
#define MAKEFOURCC(a, b, c, d) mmioFOURCC(a, b, c, d)
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

struct MMCKINFO {
    FOURCC ckid;          // chunk id
    DWORD cksize;         // size of the data part
    FOURCC fccType;       // form type of RIFF and LIST chunks
    DWORD dwDataOffset;   // file offset of the data part
    DWORD dwFlags;
};
using LPMMCKINFO = MMCKINFO*;

// Only the fields used here; pass null or a zeroed structure.
struct MMIOINFO {
    DWORD dwFlags;
    UINT wErrorRet;  // set by mmioOpen on failure
};
using LPMMIOINFO = MMIOINFO*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMIOERR_BASE = 256;
constexpr MMRESULT MMIOERR_FILENOTFOUND = MMIOERR_BASE + 1;
constexpr MMRESULT MMIOERR_OUTOFMEMORY = MMIOERR_BASE + 2;
constexpr MMRESULT MMIOERR_CANNOTOPEN = MMIOERR_BASE + 3;
constexpr MMRESULT MMIOERR_CANNOTCLOSE = MMIOERR_BASE + 4;
constexpr MMRESULT MMIOERR_CANNOTREAD = MMIOERR_BASE + 5;
constexpr MMRESULT MMIOERR_CANNOTWRITE = MMIOERR_BASE + 6;
constexpr MMRESULT MMIOERR_CANNOTSEEK = MMIOERR_BASE + 7;
constexpr MMRESULT MMIOERR_CANNOTEXPAND = MMIOERR_BASE + 8;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = MMIOERR_BASE + 9;
constexpr MMRESULT MMIOERR_INVALIDFILE = MMIOERR_BASE + 16;

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_WRITE = 0x00000001;
constexpr DWORD MMIO_READWRITE = 0x00000002;
constexpr DWORD MMIO_DENYWRITE = 0x00000020;
constexpr DWORD MMIO_DENYNONE = 0x00000040;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;
constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

// Opens for reading only (MMIO_WRITE/MMIO_READWRITE are refused with MMIOERR_CANNOTWRITE). What is not a
// regular file (a FIFO, a device, a folder) is refused with MMIOERR_CANNOTOPEN without blocking.
// The wide form converts the name to UTF-8; the narrow form takes a UTF-8 name.
PLATFORM_API HMMIO mmioOpenW(LPWSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen);
PLATFORM_API HMMIO mmioOpenA(LPSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen);
PLATFORM_API MMRESULT mmioClose(HMMIO hmmio, UINT fuClose);
// Bytes read (0 at the end of the file), or -1.
PLATFORM_API LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch);
// origin SEEK_SET, SEEK_CUR or SEEK_END (0, 1, 2); the new position, or -1 outside 0 .. file size.
PLATFORM_API LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin);
// Without a find flag, reads the chunk header at the current position. MMIO_FINDRIFF / MMIO_FINDLIST look for a
// RIFF / LIST chunk whose form type is pmmcki->fccType; MMIO_FINDCHUNK for the chunk id pmmcki->ckid. The search
// runs from the current position to the end of the parent (or of the file). Afterwards the position is the start
// of the data part (after the form type for RIFF and LIST chunks).
PLATFORM_API MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO pmmcki, const MMCKINFO* pmmckiParent, UINT fuDescend);
// Moves past the end of the chunk (and its pad byte, when the file has one).
PLATFORM_API MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO pmmcki, UINT fuAscend);
