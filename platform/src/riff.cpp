// RIFF reading: chunk headers are checked against the enclosing chunk and the file before use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/open_file.h"
#include "platform/riff.h"
#include "platform/text.h"

// Gives read-only access to RIFF files through handles that pair a descriptor with a size and a
// position. Opening records the file's size once, and the bounds checks use that value, so later
// growth of the file is not seen. Reading, seeking, descending and ascending share the position
// and keep it at or below the size, which the subtractions here rely on. A caller descends into a
// chunk, reads its data, then ascends with the same chunk record to reach the next one.
struct HMMIO__ {
    int fd;
    uint64_t size;
    uint64_t pos;
};

namespace {

// Fills the whole buffer or fails, and leaves the handle's position alone. Testing the offset
// first keeps the subtraction from wrapping.
bool ReadAt(HMMIO h, uint64_t offset, void* out, size_t n) {
    if (offset > h->size || n > h->size - offset) return false;
    size_t done = 0;
    while (done < n) {
        ssize_t r = pread(h->fd, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        // Zero means the file now ends before its recorded size, so the range can't be filled.
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// Each byte is widened before its shift, because a top byte of 0x80 or more would overflow a
// signed int. The bytes 10 02 00 00 give 0x210, or 528.
DWORD Le32(const unsigned char* b) {
    return static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
           static_cast<DWORD>(b[3]) << 24;
}

HMMIO OpenPath(const std::string& path, LPMMIOINFO info, DWORD flags) {
    auto fail = [&](UINT code) -> HMMIO {
        if (info) info->wErrorRet = code;
        return nullptr;
    };
    if (flags & (MMIO_WRITE | MMIO_READWRITE)) return fail(MMIOERR_CANNOTWRITE);
    int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    // errno must be read before another call can change it.
    if (fd < 0) return fail(errno == ENOENT ? MMIOERR_FILENOTFOUND : MMIOERR_CANNOTOPEN);
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return fail(MMIOERR_CANNOTOPEN);
    }
    // A throwing new would leave this function with the descriptor still open; the null result
    // lets it be closed first.
    auto* h = new (std::nothrow) HMMIO__{fd, static_cast<uint64_t>(st.st_size), 0};
    if (!h) {
        close(fd);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    if (info) info->wErrorRet = MMSYSERR_NOERROR;
    return h;
}

}  // namespace

namespace {

// The API is C: the name's conversion may fail to allocate, which is reported like the handle's.
template <typename F>
HMMIO Guarded(LPMMIOINFO info, F&& f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        if (info) info->wErrorRet = MMIOERR_OUTOFMEMORY;
        return nullptr;
    }
}

}  // namespace

PLATFORM_API HMMIO mmioOpenW(LPWSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen) {
    if (!pszFileName) {
        if (pmmioinfo) pmmioinfo->wErrorRet = MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    // The conversion runs inside the lambda so that its allocation failure is caught by Guarded.
    return Guarded(pmmioinfo, [&] { return OpenPath(platform::ToUtf8(pszFileName), pmmioinfo, fdwOpen); });
}

PLATFORM_API HMMIO mmioOpenA(LPSTR pszFileName, LPMMIOINFO pmmioinfo, DWORD fdwOpen) {
    if (!pszFileName) {
        if (pmmioinfo) pmmioinfo->wErrorRet = MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    return Guarded(pmmioinfo, [&] { return OpenPath(pszFileName, pmmioinfo, fdwOpen); });
}

PLATFORM_API MMRESULT mmioClose(HMMIO hmmio, UINT) {
    if (!hmmio) return MMIOERR_CANNOTCLOSE;
    MMRESULT rc = close(hmmio->fd) == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
    // The handle is freed even if close fails, so it must not be used again after either result.
    delete hmmio;
    return rc;
}

PLATFORM_API LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch) {
    if (!hmmio || cch < 0 || (cch > 0 && !pch)) return -1;
    uint64_t left = hmmio->size - hmmio->pos;
    // With 10 bytes left, a request for 32 returns 10; at the end of the file the result is 0, not
    // an error.
    size_t n = static_cast<size_t>(static_cast<uint64_t>(cch) < left ? static_cast<uint64_t>(cch) : left);
    if (n && !ReadAt(hmmio, hmmio->pos, pch, n)) return -1;
    hmmio->pos += n;
    return static_cast<LONG>(n);
}

PLATFORM_API LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin) {
    if (!hmmio) return -1;
    int64_t base;
    switch (iOrigin) {
        case 0: base = 0; break;
        case 1: base = static_cast<int64_t>(hmmio->pos); break;
        case 2: base = static_cast<int64_t>(hmmio->size); break;
        default: return -1;
    }
    int64_t target = base + lOffset;
    // The end itself is a valid target, and a failed seek leaves the position unchanged. The
    // INT32_MAX bound exists because the new position is returned as a LONG.
    if (target < 0 || static_cast<uint64_t>(target) > hmmio->size || target > INT32_MAX) return -1;
    hmmio->pos = static_cast<uint64_t>(target);
    return static_cast<LONG>(target);
}

PLATFORM_API MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO pmmcki, const MMCKINFO* pmmckiParent, UINT fuDescend) {
    if (!hmmio || !pmmcki) return MMIOERR_CANNOTREAD;
    // The region the chunk must lie in: the parent's data part (within the file), or the whole file.
    uint64_t limit = hmmio->size;
    if (pmmckiParent) {
        uint64_t parentEnd = static_cast<uint64_t>(pmmckiParent->dwDataOffset) + pmmckiParent->cksize;
        if (parentEnd < limit) limit = parentEnd;
    }
    UINT find = fuDescend & (MMIO_FINDCHUNK | MMIO_FINDRIFF | MMIO_FINDLIST);
    FOURCC wantId = find == MMIO_FINDRIFF ? FOURCC_RIFF : find == MMIO_FINDLIST ? FOURCC_LIST : pmmcki->ckid;
    // The search keys are copied out first, as the same record receives the result. It is written
    // only on a match, so a failed search leaves it and the position as they were.
    FOURCC wantType = pmmcki->fccType;
    uint64_t pos = hmmio->pos;
    for (;;) {
        unsigned char header[8];
        if (pos + 8 > limit) return find ? MMIOERR_CHUNKNOTFOUND : MMIOERR_CANNOTREAD;
        if (!ReadAt(hmmio, pos, header, 8)) return MMIOERR_CANNOTREAD;
        MMCKINFO ck{};
        ck.ckid = Le32(header);
        ck.cksize = Le32(header + 4);
        uint64_t data = pos + 8;
        // A zero size passes the first test, so the outer RIFF needs its own. In a 1000-byte file
        // with that chunk at 0, data starts at 8 and the size becomes 992; as a parent it then
        // ends at 1000, which lets a data chunk inside it run to the end too.
        if (ck.cksize > limit - data || (!pmmckiParent && ck.ckid == FOURCC_RIFF && ck.cksize == 0)) {
            // Streaming writers leave the RIFF size 0 or 0xFFFFFFFF, and a cut recording's sizes run past
            // the end: the outer RIFF chunk and a data chunk that reaches the end of the file are read up
            // to that end. Any other chunk that claims more than its parent or the file holds is refused.
            bool toEnd = limit == hmmio->size &&
                         ((!pmmckiParent && ck.ckid == FOURCC_RIFF) || ck.ckid == mmioFOURCC('d', 'a', 't', 'a'));
            if (!toEnd) return MMIOERR_INVALIDFILE;
            uint64_t rest = limit - data;
            ck.cksize = static_cast<DWORD>(rest < 0xFFFFFFFFu ? rest : 0xFFFFFFFFu);
        }
        ck.dwDataOffset = static_cast<DWORD>(data);
        bool isList = ck.ckid == FOURCC_RIFF || ck.ckid == FOURCC_LIST;
        if (isList) {
            unsigned char type[4];
            if (ck.cksize < 4 || !ReadAt(hmmio, data, type, 4)) return MMIOERR_INVALIDFILE;
            ck.fccType = Le32(type);
        }
        // Without a find flag the first chunk matches, whatever its id. MMIO_FINDCHUNK compares
        // the id alone, the other two searches also the form type.
        bool match = !find || (ck.ckid == wantId && (find == MMIO_FINDCHUNK || ck.fccType == wantType));
        if (match) {
            *pmmcki = ck;
            // For RIFF and LIST the position goes past the four type bytes, to the first subchunk,
            // while dwDataOffset still points at the type.
            hmmio->pos = data + (isList ? 4 : 0);
            return MMSYSERR_NOERROR;
        }
        // Next chunk: data are padded to an even size.
        uint64_t next = data + ck.cksize + (ck.cksize & 1);
        if (next > limit) return MMIOERR_CHUNKNOTFOUND;
        pos = next;
    }
}

PLATFORM_API MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO pmmcki, UINT) {
    if (!hmmio || !pmmcki) return MMIOERR_CANNOTSEEK;
    uint64_t end = static_cast<uint64_t>(pmmcki->dwDataOffset) + pmmcki->cksize;
    if (end > hmmio->size) return MMIOERR_CANNOTSEEK;
    if ((pmmcki->cksize & 1) && end < hmmio->size) ++end;  // the pad byte, when the file has it
    hmmio->pos = end;
    return MMSYSERR_NOERROR;
}
