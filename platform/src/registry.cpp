// The registry: a tree of keys and values per predefined root, kept in one text file.
//
// File format (UTF-8 free: every name and text is escaped to printable ASCII, so any UTF-16 survives):
//   poltfonolix-registry 2 <stamp>        the stamp: 16 hex digits, new on every write
//   K <root> :<name> :<name> ...          a key, by root number and path
//   C <depth> :<name>                     a key <depth> levels below its root, under the last key one level up
//   S :<value name> <type> :<units>       text value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) of the key above
//   D :<value name> <decimal>             REG_DWORD
//   X :<value name> <type> :<hex bytes>   any other value
//   end <number of K and C lines>
// Writers name each root with "K <root>" and every key below it with one C line, so a key's path is
// never repeated; files of version 1 (full paths on K lines) still load.
// Escaping: units 0x21..0x7E other than '%' stand for themselves, every other unit is %XXXX.
// A file that does not end with a matching "end" line is malformed (ERROR_BADDB), so a truncated file is
// refused rather than read as a smaller registry.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/open_file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

constexpr int kRootCount = 4;
// Keys nest at most this deep, as on Windows; the tree is freed and written recursively, so a file
// nesting deeper must not be read into it.
constexpr size_t kMaxKeyDepth = 512;
constexpr const char* kHeader = "poltfonolix-registry 2";
constexpr const char* kHeaderV1 = "poltfonolix-registry 1";
// The file is read whole: a larger one (or an endless one such as a device) is refused, and no write
// makes a file this reader would refuse.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name
    std::map<std::u16string, Value> values;                   // by folded name
    // The key's lines as last written, kept for keys up to kCachedDepth so that a write re-serialises
    // only the branch it changed. Every change clears it on the way down to the changed key.
    std::string text;
    unsigned long long textKeys = 0;  // the lines' K and C count
    bool textValid = false;
};
constexpr size_t kCachedDepth = 2;

struct Hive {
    Key roots[kRootCount];
};

std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = WcToLower(c);
    return out;
}

// ---- handles ------------------------------------------------------------------------------------

struct OpenKey {
    int root;
    std::vector<std::u16string> path;
};

std::mutex& HandleMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_set<OpenKey*>& Handles() {
    static auto* set = new std::unordered_set<OpenKey*>;
    return *set;
}

int PredefinedRoot(HKEY h) {
    auto v = reinterpret_cast<ULONG_PTR>(h);
    for (int i = 0; i < kRootCount; ++i)
        if (v == static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(0x80000000u + static_cast<unsigned>(i)))))
            return i;
    return -1;
}

// Resolves a handle to root + path; false for a handle that is neither predefined nor open.
bool Resolve(HKEY h, OpenKey* out) {
    int root = PredefinedRoot(h);
    if (root >= 0) {
        out->root = root;
        out->path.clear();
        return true;
    }
    std::lock_guard<std::mutex> lock(HandleMutex());
    auto* k = reinterpret_cast<OpenKey*>(h);
    if (!Handles().count(k)) return false;
    *out = *k;
    return true;
}

HKEY NewHandle(OpenKey key) {
    auto k = std::make_unique<OpenKey>(std::move(key));
    std::lock_guard<std::mutex> lock(HandleMutex());
    Handles().insert(k.get());
    return reinterpret_cast<HKEY>(k.release());
}

// Splits a subkey path at '\'; empty elements are skipped.
std::vector<std::u16string> SplitPath(LPCWSTR sub) {
    std::vector<std::u16string> parts;
    if (!sub) return parts;
    std::u16string cur;
    for (const char16_t* p = sub; *p; ++p) {
        if (*p == u'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(*p);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

Key* Find(Key* from, const std::vector<std::u16string>& path, size_t begin = 0, size_t end = SIZE_MAX) {
    Key* k = from;
    if (end > path.size()) end = path.size();
    for (size_t i = begin; i < end && k; ++i) {
        auto it = k->subkeys.find(Fold(path[i]));
        k = it == k->subkeys.end() ? nullptr : it->second.get();
    }
    return k;
}

// Find for a change: every key passed on the way (and the one found) loses its kept lines.
Key* FindForChange(Key* from, const std::vector<std::u16string>& path, size_t begin = 0, size_t end = SIZE_MAX) {
    Key* k = from;
    k->textValid = false;
    if (end > path.size()) end = path.size();
    for (size_t i = begin; i < end && k; ++i) {
        auto it = k->subkeys.find(Fold(path[i]));
        k = it == k->subkeys.end() ? nullptr : it->second.get();
        if (k) k->textValid = false;
    }
    return k;
}

// ---- text form ----------------------------------------------------------------------------------

constexpr char kHex[] = "0123456789ABCDEF";

void Escape(std::string& out, const char16_t* s, size_t n) {
    out.push_back(':');
    for (size_t i = 0; i < n; ++i) {
        char16_t c = s[i];
        if (c >= 0x21 && c <= 0x7E && c != u'%') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
        }
    }
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& token, std::u16string* out) {
    out->clear();
    if (token.empty() || token[0] != ':') return false;
    for (size_t i = 1; i < token.size(); ++i) {
        char c = token[i];
        if (c == '%') {
            if (i + 4 >= token.size()) return false;
            unsigned v = 0;
            for (int k = 1; k <= 4; ++k) {
                int h = Hex(token[i + k]);
                if (h < 0) return false;
                v = v << 4 | static_cast<unsigned>(h);
            }
            out->push_back(static_cast<char16_t>(v));
            i += 4;
        } else if (c >= 0x21 && c <= 0x7E) {
            out->push_back(static_cast<char16_t>(c));
        } else {
            return false;
        }
    }
    return true;
}

bool ParseUnsigned(const std::string& s, unsigned long long max, unsigned long long* v) {
    if (s.empty() || s.size() > 20) return false;
    unsigned long long r = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        unsigned d = static_cast<unsigned>(c - '0');
        if (d > max || r > (max - d) / 10) return false;
        r = r * 10 + d;
    }
    *v = r;
    return true;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> t;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        t.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return t;
}

// Text values are stored as little-endian UTF-16 units.
void PutUnit(std::vector<BYTE>& data, char16_t c) {
    data.push_back(static_cast<BYTE>(c & 0xFF));
    data.push_back(static_cast<BYTE>(c >> 8));
}
char16_t UnitAt(const std::vector<BYTE>& data, size_t i) { return static_cast<char16_t>(data[i] | data[i + 1] << 8); }

bool SetValueIn(Key* k, std::u16string name, DWORD type, std::vector<BYTE> data) {
    std::u16string folded = Fold(name);
    if (k->values.count(folded)) return false;  // a duplicate means the file was not written by us
    k->values[folded] = Value{std::move(name), type, std::move(data)};
    return true;
}

// The lines of text, each without its '\n'; the text ends with one.
class Lines {
public:
    explicit Lines(const std::string& text) : text_(text) {}
    bool Next(std::string* line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        line->assign(text_, pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
};

// The child of that name below k, created when missing (names keep the case first read).
Key* ChildFor(Key* k, const std::u16string& name) {
    auto& slot = k->subkeys[Fold(name)];
    if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = name;
    }
    return slot.get();
}

// Version 1, or version 2 with or without its stamp.
bool IsHeader(const std::string& line) {
    const std::string v2 = std::string(kHeader) + " ";
    return line == kHeaderV1 || line == kHeader || (line.size() == v2.size() + 16 && line.compare(0, v2.size(), v2) == 0);
}

bool Parse(const std::string& text, Hive* hive) {
    if (text.empty()) return true;  // an empty file is an empty registry
    if (text.back() != '\n') return false;
    Lines in(text);
    std::string line;
    if (!in.Next(&line) || !IsHeader(line)) return false;
    Key* current = nullptr;
    std::vector<Key*> chain;  // the keys of the last K or C line, from its root down
    unsigned long long keys = 0;
    bool ended = false;
    while (in.Next(&line)) {
        if (ended) return false;  // nothing may follow the end line
        std::vector<std::string> t = Tokens(line);
        if (t.empty()) return false;
        if (t[0] == "K") {
            unsigned long long root;
            if (t.size() < 2 || !ParseUnsigned(t[1], kRootCount - 1, &root)) return false;
            Key* k = &hive->roots[root];
            if (t.size() - 2 > kMaxKeyDepth) return false;
            chain.assign(1, k);
            for (size_t i = 2; i < t.size(); ++i) {
                std::u16string name;
                if (!Unescape(t[i], &name) || name.empty()) return false;
                k = ChildFor(k, name);
                chain.push_back(k);
            }
            current = k;
            ++keys;
        } else if (t[0] == "C") {
            unsigned long long depth;
            std::u16string name;
            if (t.size() != 3 || !ParseUnsigned(t[1], kMaxKeyDepth, &depth) || depth == 0 || depth > chain.size() ||
                !Unescape(t[2], &name) || name.empty())
                return false;
            chain.resize(depth);
            current = ChildFor(chain.back(), name);
            chain.push_back(current);
            ++keys;
        } else if (t[0] == "S" || t[0] == "D" || t[0] == "X") {
            std::u16string name;
            if (!current || t.size() < 3 || !Unescape(t[1], &name)) return false;
            unsigned long long type;
            std::vector<BYTE> data;
            if (t[0] == "D") {
                unsigned long long v;
                if (t.size() != 3 || !ParseUnsigned(t[2], 0xFFFFFFFFull, &v)) return false;
                type = REG_DWORD;
                for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(v >> (8 * i)));
            } else {
                if (t.size() != 4 || !ParseUnsigned(t[2], 0xFFFFFFFFull, &type)) return false;
                if (t[0] == "S") {
                    std::u16string units;
                    if (!Unescape(t[3], &units)) return false;
                    for (char16_t c : units) PutUnit(data, c);
                } else {
                    const std::string& hex = t[3];
                    if (hex.empty() || hex[0] != ':' || (hex.size() - 1) % 2 != 0) return false;
                    for (size_t i = 1; i < hex.size(); i += 2) {
                        int hi = Hex(hex[i]);
                        int lo = Hex(hex[i + 1]);
                        if (hi < 0 || lo < 0) return false;
                        data.push_back(static_cast<BYTE>(hi << 4 | lo));
                    }
                }
            }
            if (!SetValueIn(current, std::move(name), static_cast<DWORD>(type), std::move(data))) return false;
        } else if (t[0] == "end") {
            unsigned long long count;
            if (t.size() != 2 || !ParseUnsigned(t[1], UINT64_MAX, &count) || count != keys) return false;
            ended = true;
        } else {
            return false;
        }
    }
    return ended;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

void WriteValues(std::string& out, const Key& k) {
    for (const auto& [folded, v] : k.values) {
        if (v.type == REG_DWORD && v.data.size() == 4) {
            uint32_t d = static_cast<uint32_t>(v.data[0]) | static_cast<uint32_t>(v.data[1]) << 8 |
                         static_cast<uint32_t>(v.data[2]) << 16 | static_cast<uint32_t>(v.data[3]) << 24;
            out += "D ";
            Escape(out, v.name.data(), v.name.size());
            out += " " + std::to_string(d) + "\n";
        } else if (IsText(v.type) && v.data.size() % 2 == 0) {
            std::u16string units;
            for (size_t i = 0; i < v.data.size(); i += 2) units.push_back(UnitAt(v.data, i));
            out += "S ";
            Escape(out, v.name.data(), v.name.size());
            out += " " + std::to_string(v.type) + " ";
            Escape(out, units.data(), units.size());
            out.push_back('\n');
        } else {
            out += "X ";
            Escape(out, v.name.data(), v.name.size());
            out += " " + std::to_string(v.type) + " :";
            for (BYTE b : v.data) {
                out.push_back(kHex[b >> 4]);
                out.push_back(kHex[b & 15]);
            }
            out.push_back('\n');
        }
    }
}

// The subkeys of k, each as one C line naming only itself; depth is theirs (at most kMaxKeyDepth).
void WriteSubkeys(std::string& out, Key& k, size_t depth, unsigned long long* count) {
    for (auto& [folded, sub] : k.subkeys) {
        if (depth <= kCachedDepth && sub->textValid) {
            out += sub->text;
            *count += sub->textKeys;
            continue;
        }
        size_t start = out.size();
        unsigned long long before = *count;
        out += "C " + std::to_string(depth) + " ";
        Escape(out, sub->name.data(), sub->name.size());
        out.push_back('\n');
        ++*count;
        WriteValues(out, *sub);
        WriteSubkeys(out, *sub, depth + 1, count);
        if (depth <= kCachedDepth) {
            sub->text.assign(out, start, std::string::npos);
            sub->textKeys = *count - before;
            sub->textValid = true;
        }
    }
}

std::string Serialise(Hive& hive, const std::string& header) {
    std::string out = header + "\n";
    unsigned long long count = 0;
    for (int r = 0; r < kRootCount; ++r) {
        out += "K " + std::to_string(r) + "\n";
        ++count;
        WriteValues(out, hive.roots[r]);
        WriteSubkeys(out, hive.roots[r], 1, &count);
    }
    out += "end " + std::to_string(count) + "\n";
    return out;
}

// ---- the file -----------------------------------------------------------------------------------

std::string RegistryPath() {
    if (const char* p = std::getenv("PLATFORM_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/poltfonolix/registry";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    return std::string(home ? home : ".") + "/.local/share/poltfonolix/registry";
}

void MakeParents(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        mkdir(dir.c_str(), 0755);  // existing folders fail harmlessly
    }
}

// What tells one state of the file from another: writers always rename a new file into place.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileId& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

// The tree last read or written, reused while the file it came from is unchanged, so that a call
// costs no read and parse of the whole file. Guarded by its mutex, as is every use of the tree.
// A writer's new file can reuse a freed inode number and keep size and time (file times are coarse),
// so the header line, stamped anew by every write, is compared as well.
struct Cache {
    std::mutex mutex;
    bool valid = false;
    std::string path;
    FileId id;
    std::string header;
    Hive hive;
};

// A header line that no earlier write of any process is likely to have used.
std::string NewHeader() {
    static std::mutex m;
    static uint64_t state = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<uint64_t>(t.tv_sec) * 1000000007u ^ static_cast<uint64_t>(t.tv_nsec) ^
               static_cast<uint64_t>(getpid()) << 40;
    }();
    uint64_t v;
    {
        std::lock_guard<std::mutex> lock(m);
        state += 0x9E3779B97F4A7C15ull;  // splitmix64
        v = state;
    }
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    v ^= v >> 31;
    std::string out = std::string(kHeader) + " ";
    for (int shift = 60; shift >= 0; shift -= 4) out.push_back(kHex[(v >> shift) & 15]);
    return out;
}

std::string FirstLine(const std::string& text) {
    size_t end = text.find('\n');
    return text.substr(0, end == std::string::npos ? text.size() : end);
}

// The file's first line as it is now (at most 64 bytes), without reading the rest.
std::string HeaderNow(const std::string& path) {
    int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return std::string();
    char buf[64];
    ssize_t n;
    do n = pread(fd, buf, sizeof buf, 0);
    while (n < 0 && errno == EINTR);
    close(fd);
    return n > 0 ? FirstLine(std::string(buf, static_cast<size_t>(n))) : std::string();
}

Cache& TheCache() {
    static auto* cache = new Cache;
    return *cache;
}

// Reads the whole file without blocking on what is not a regular file and refuses one over the cap;
// *id is set when the file exists.
LONG ReadFile(const std::string& path, std::string* text, FileId* id, bool* exists) {
    text->clear();
    *exists = false;
    int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) return ERROR_SUCCESS;  // no file yet: an empty registry
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return ERROR_CANTREAD;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        close(fd);
        return ERROR_FILE_TOO_LARGE;
    }
    text->reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return ERROR_CANTREAD;
        }
        if (n == 0) break;
        if (text->size() + static_cast<size_t>(n) > kMaxFileBytes) {  // grew while being read
            close(fd);
            return ERROR_FILE_TOO_LARGE;
        }
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    *id = IdOf(st);
    *exists = true;
    return ERROR_SUCCESS;
}

// The tree of the file as it is now: the cached one while the file is unchanged, else read afresh.
// Called with the cache locked.
LONG CurrentHive(Cache& c, const std::string& path, Hive** out) {
    struct stat st{};
    if (c.valid && c.path == path && stat(path.c_str(), &st) == 0 && IdOf(st) == c.id && HeaderNow(path) == c.header) {
        *out = &c.hive;
        return ERROR_SUCCESS;
    }
    c.valid = false;
    c.hive = Hive{};
    std::string text;
    FileId id;
    bool exists = false;
    LONG rc = ReadFile(path, &text, &id, &exists);
    if (rc != ERROR_SUCCESS) return rc;
    if (!Parse(text, &c.hive)) {
        c.hive = Hive{};
        return ERROR_BADDB;
    }
    if (exists) {
        c.valid = true;
        c.path = path;
        c.id = id;
        c.header = FirstLine(text);
    }
    *out = &c.hive;
    return ERROR_SUCCESS;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Writes text to a new file that gets the name tmp only once it is complete and on disk. The file is
// made without a name where the file system allows, so a writer killed while writing leaves nothing;
// a stale tmp (a writer killed between naming and renaming) is removed first.
bool WriteNamedTemp(const std::string& folder, const std::string& tmp, const std::string& text) {
    unlink(tmp.c_str());
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        bool ok = WriteAll(fd, text) && fsync(fd) == 0;
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        ok = ok && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) == 0;
        ok = close(fd) == 0 && ok;
        if (ok) return true;
        unlink(tmp.c_str());
    }
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

// Earlier writers named their temporary files <registry>.tmp.<pid>.<thread>; one killed while writing
// left its file for good. They are removed once per process, under the writers' lock.
void RemoveOldTemps(const std::string& path) {
    static std::string swept;
    if (swept == path) return;
    swept = path;
    std::string folder = FolderOf(path);
    std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp.";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        size_t dot = rest.find('.');
        auto digits = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (dot != std::string::npos && digits(rest.substr(0, dot)) && digits(rest.substr(dot + 1)))
            stale.push_back(folder + "/" + name);
    }
    closedir(dir);
    for (const std::string& f : stale) unlink(f.c_str());
}

// Replaces the file by the tree's text; *id is the new file's, when it can be read back.
LONG StoreHive(const std::string& path, Hive& hive, FileId* id, std::string* header, bool* known) {
    *known = false;
    *header = NewHeader();
    std::string text = Serialise(hive, *header);
    if (text.size() > kMaxFileBytes) return ERROR_FILE_TOO_LARGE;
    std::string folder = FolderOf(path);
    std::string tmp = path + ".tmp";
    if (!WriteNamedTemp(folder, tmp, text)) return ERROR_CANTWRITE;
    if (rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);  // makes the rename itself durable; best effort
        close(dfd);
    }
    struct stat st{};
    if (stat(path.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == text.size()) {
        *id = IdOf(st);
        *known = true;
    }
    return ERROR_SUCCESS;
}

std::mutex& WriteMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// Runs a read-only operation on the current registry.
LONG ReadOp(const std::function<LONG(Hive&)>& op) {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    try {
        Hive* hive = nullptr;
        LONG rc = CurrentHive(c, RegistryPath(), &hive);
        if (rc != ERROR_SUCCESS) return rc;
        return op(*hive);
    } catch (...) {
        c.valid = false;
        throw;
    }
}

// The advisory lock that serialises the writers of all processes.
class WriterLock {
public:
    LONG Take(const std::string& path) {
        fd_ = OpenRegularFile(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) return ERROR_CANTOPEN;
        }
        return ERROR_SUCCESS;
    }
    ~WriterLock() {
        if (fd_ >= 0) close(fd_);  // closing drops the lock
    }

private:
    int fd_ = -1;
};

// Brings the tree up to date under the lock, applies op and, when op changed something, writes it back.
LONG WriteOp(const std::function<LONG(Hive&, bool*)>& op) {
    std::lock_guard<std::mutex> threads(WriteMutex());
    std::string path = RegistryPath();
    MakeParents(path);
    WriterLock writers;
    LONG rc = writers.Take(path + ".lock");
    if (rc != ERROR_SUCCESS) return rc;
    RemoveOldTemps(path);
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    try {
        Hive* hive = nullptr;
        rc = CurrentHive(c, path, &hive);
        if (rc != ERROR_SUCCESS) return rc;
        bool changed = false;
        rc = op(*hive, &changed);
        if (changed) {
            c.valid = false;  // until the file holds what the tree holds
            FileId id;
            std::string header;
            bool known = false;
            LONG wr = StoreHive(path, *hive, &id, &header, &known);
            if (wr == ERROR_SUCCESS && known) {
                c.valid = true;
                c.path = path;
                c.id = id;
                c.header = header;
            }
            if (rc == ERROR_SUCCESS) rc = wr;
        }
        return rc;
    } catch (...) {
        c.valid = false;
        throw;
    }
}

// The ANSI code page gives one unit per byte; embedded zeros are kept.
std::u16string FromAnsi(const char* s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = 0;
        MultiByteToWideChar(CP_ACP, 0, s + i, 1, &c, 1);
        out.push_back(c);
    }
    return out;
}
std::u16string FromAnsi(LPCSTR s) { return s ? FromAnsi(s, std::strlen(s)) : std::u16string(); }

}  // namespace

// ---- API --------------------------------------------------------------------------------------------

namespace {

// The key a resolved handle names inside a loaded hive, or null when it was deleted.
Key* KeyOf(Hive& hive, const OpenKey& k) { return Find(&hive.roots[k.root], k.path); }
Key* KeyToChange(Hive& hive, const OpenKey& k) { return FindForChange(&hive.roots[k.root], k.path); }

LONG CreateKey(HKEY hKey, const std::vector<std::u16string>& parts, PHKEY phkResult, LPDWORD disposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    if (base.path.size() + parts.size() > kMaxKeyDepth) return ERROR_BADKEY;
    OpenKey result = base;
    bool created = false;
    LONG rc = WriteOp([&](Hive& hive, bool* changed) -> LONG {
        Key* k = KeyToChange(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        for (const std::u16string& name : parts) {
            auto& slot = k->subkeys[Fold(name)];
            if (slot) slot->textValid = false;
            if (!slot) {
                slot = std::make_unique<Key>();
                slot->name = name;
                created = true;
                *changed = true;
            }
            result.path.push_back(slot->name);
            k = slot.get();
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(std::move(result));
    return ERROR_SUCCESS;
}

LONG OpenKeyAt(HKEY hKey, const std::vector<std::u16string>& parts, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    OpenKey result = base;
    LONG rc = ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        for (const std::u16string& name : parts) {
            auto it = k->subkeys.find(Fold(name));
            if (it == k->subkeys.end()) return ERROR_FILE_NOT_FOUND;
            k = it->second.get();
            result.path.push_back(k->name);
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    *phkResult = NewHandle(std::move(result));
    return ERROR_SUCCESS;
}

LONG SetValue(HKEY hKey, std::u16string name, DWORD type, const BYTE* data, DWORD size) {
    if (size > 0 && !data) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    std::vector<BYTE> bytes(data, data + size);
    return WriteOp([&](Hive& hive, bool* changed) -> LONG {
        Key* k = KeyToChange(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        k->values[Fold(name)] = Value{name, type, bytes};
        *changed = true;
        return ERROR_SUCCESS;
    });
}

// Copies data into a caller buffer of *size bytes, Windows-style.
LONG GiveData(const std::vector<BYTE>& data, BYTE* out, LPDWORD size) {
    DWORD need = static_cast<DWORD>(data.size());
    if (!out) {
        if (size) *size = need;
        return ERROR_SUCCESS;
    }
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(out, data.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

// Copies a name into a caller buffer of *count units (with the NUL).
LONG GiveName(const std::u16string& name, LPWSTR out, LPDWORD count) {
    if (!out || !count) return ERROR_INVALID_PARAMETER;
    if (*count < name.size() + 1) {
        *count = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, name.data(), name.size() * sizeof(char16_t));
    out[name.size()] = 0;
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LONG DeleteKey(HKEY hKey, const std::vector<std::u16string>& parts, bool tree) {
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    return WriteOp([&](Hive& hive, bool* changed) -> LONG {
        Key* k = KeyToChange(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        if (parts.empty()) {
            if (!tree) return base.path.empty() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
            *changed = !k->subkeys.empty() || !k->values.empty();
            k->subkeys.clear();
            k->values.clear();
            return ERROR_SUCCESS;
        }
        Key* parent = FindForChange(k, parts, 0, parts.size() - 1);
        if (!parent) return ERROR_FILE_NOT_FOUND;
        auto it = parent->subkeys.find(Fold(parts.back()));
        if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
        if (!tree && !it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

// Runs op on the key a handle names, in the registry as it is now.
template <typename F>
LONG ReadKey(HKEY hKey, F&& op) {
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    return ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        return k ? op(*k) : ERROR_KEY_DELETED;
    });
}

// The API is C: no exception may leave it. Allocation failure anywhere below reads as out of memory.
template <typename F>
LONG Guarded(F&& f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_GEN_FAILURE;
    }
}

}  // namespace

PLATFORM_API LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM,
                                  const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return Guarded([&]() -> LONG { return CreateKey(hKey, SplitPath(lpSubKey), phkResult, lpdwDisposition); });
}

PLATFORM_API LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM,
                                  const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return Guarded([&]() -> LONG {
        std::u16string sub = FromAnsi(lpSubKey);
        return CreateKey(hKey, SplitPath(sub.c_str()), phkResult, lpdwDisposition);
    });
}

PLATFORM_API LONG RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return Guarded([&]() -> LONG { return CreateKey(hKey, SplitPath(lpSubKey), phkResult, nullptr); });
}

PLATFORM_API LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return Guarded([&]() -> LONG { return OpenKeyAt(hKey, SplitPath(lpSubKey), phkResult); });
}

PLATFORM_API LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return Guarded([&]() -> LONG {
        std::u16string sub = FromAnsi(lpSubKey);
        return OpenKeyAt(hKey, SplitPath(sub.c_str()), phkResult);
    });
}

PLATFORM_API LONG RegCloseKey(HKEY hKey) {
    if (PredefinedRoot(hKey) >= 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(HandleMutex());
    auto* k = reinterpret_cast<OpenKey*>(hKey);
    if (!Handles().erase(k)) return ERROR_INVALID_HANDLE;
    delete k;
    return ERROR_SUCCESS;
}

PLATFORM_API LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData) {
    return Guarded([&]() -> LONG { return SetValue(hKey, lpValueName ? lpValueName : u"", dwType, lpData, cbData); });
}

PLATFORM_API LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData) {
    return Guarded([&]() -> LONG {
        if (cbData > 0 && !lpData) return ERROR_INVALID_PARAMETER;
        std::u16string name = FromAnsi(lpValueName);
        if (!IsText(dwType)) return SetValue(hKey, name, dwType, lpData, cbData);
        std::vector<BYTE> wide;
        for (char16_t c : FromAnsi(reinterpret_cast<const char*>(lpData), cbData)) PutUnit(wide, c);
        return SetValue(hKey, name, dwType, wide.data(), static_cast<DWORD>(wide.size()));
    });
}

PLATFORM_API LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData) {
    return Guarded([&]() -> LONG {
        if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
        std::u16string folded = Fold(lpValueName ? lpValueName : u"");
        return ReadKey(hKey, [&](Key& k) -> LONG {
            auto it = k.values.find(folded);
            if (it == k.values.end()) return ERROR_FILE_NOT_FOUND;
            if (lpType) *lpType = it->second.type;
            return GiveData(it->second.data, lpData, lpcbData);
        });
    });
}

PLATFORM_API LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                                LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    return Guarded([&]() -> LONG {
        return ReadKey(hKey, [&](Key& k) -> LONG {
            if (dwIndex >= k.subkeys.size()) return ERROR_NO_MORE_ITEMS;
            auto it = k.subkeys.begin();
            std::advance(it, dwIndex);
            LONG rc = GiveName(it->second->name, lpName, lpcchName);
            if (rc != ERROR_SUCCESS) return rc;
            if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
            if (lpcchClass) *lpcchClass = 0;
            if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
            return ERROR_SUCCESS;
        });
    });
}

PLATFORM_API LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                                LPDWORD lpType, BYTE* lpData, LPDWORD lpcbData) {
    return Guarded([&]() -> LONG {
        return ReadKey(hKey, [&](Key& k) -> LONG {
            if (dwIndex >= k.values.size()) return ERROR_NO_MORE_ITEMS;
            auto it = k.values.begin();
            std::advance(it, dwIndex);
            LONG rc = GiveName(it->second.name, lpValueName, lpcchValueName);
            if (rc != ERROR_SUCCESS) return rc;
            if (lpType) *lpType = it->second.type;
            if (lpData || lpcbData) return GiveData(it->second.data, lpData, lpcbData);
            return ERROR_SUCCESS;
        });
    });
}

PLATFORM_API LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    return Guarded([&]() -> LONG {
        if (!lpSubKey) return ERROR_INVALID_PARAMETER;
        return DeleteKey(hKey, SplitPath(lpSubKey), false);
    });
}

PLATFORM_API LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    return Guarded([&]() -> LONG {
        if (!lpSubKey) return ERROR_INVALID_PARAMETER;
        std::u16string sub = FromAnsi(lpSubKey);
        return DeleteKey(hKey, SplitPath(sub.c_str()), false);
    });
}

PLATFORM_API LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    return Guarded([&]() -> LONG { return DeleteKey(hKey, SplitPath(lpSubKey), true); });
}

PLATFORM_API LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return Guarded([&]() -> LONG {
        OpenKey base;
        if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
        std::u16string folded = Fold(lpValueName ? lpValueName : u"");
        return WriteOp([&](Hive& hive, bool* changed) -> LONG {
            Key* k = KeyToChange(hive, base);
            if (!k) return ERROR_KEY_DELETED;
            if (!k->values.erase(folded)) return ERROR_FILE_NOT_FOUND;
            *changed = true;
            return ERROR_SUCCESS;
        });
    });
}

PLATFORM_API LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData) {
    return Guarded([&]() -> LONG {
        if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
        std::u16string folded = Fold(FromAnsi(lpValueName));
        return ReadKey(hKey, [&](Key& k) -> LONG {
            auto it = k.values.find(folded);
            if (it == k.values.end()) return ERROR_FILE_NOT_FOUND;
            const Value& v = it->second;
            if (lpType) *lpType = v.type;
            if (!IsText(v.type) || v.data.size() % 2 != 0) return GiveData(v.data, lpData, lpcbData);
            std::vector<BYTE> narrow;
            for (size_t i = 0; i < v.data.size(); i += 2) {
                char16_t c = UnitAt(v.data, i);
                char b = '?';
                WideCharToMultiByte(CP_ACP, 0, &c, 1, &b, 1, nullptr, nullptr);
                narrow.push_back(static_cast<BYTE>(b));
            }
            return GiveData(narrow, lpData, lpcbData);
        });
    });
}
