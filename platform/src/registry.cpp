// The registry: a tree of keys and values per predefined root, kept in one text file.
//
// File format (UTF-8 free: every name and text is escaped to printable ASCII, so any UTF-16 survives):
//   poltfonolix-registry 1
//   K <root> :<name> :<name> ...          a key, by root number and path
//   S :<value name> <type> :<units>       text value (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) of the key above
//   D :<value name> <decimal>             REG_DWORD
//   X :<value name> <type> :<hex bytes>   any other value
//   end <number of K lines>
// Escaping: units 0x21..0x7E other than '%' stand for themselves, every other unit is %XXXX.
// A file that does not end with a matching "end" line is malformed (ERROR_BADDB), so a truncated file is
// refused rather than read as a smaller registry.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

constexpr int kRootCount = 4;
// Keys nest at most this deep, as on Windows; the tree is freed and written recursively, so a file
// nesting deeper must not be read into it.
constexpr size_t kMaxKeyDepth = 512;
constexpr const char* kHeader = "poltfonolix-registry 1";

struct Value {
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>> subkeys;  // by folded name
    std::map<std::u16string, Value> values;                   // by folded name
};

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
    auto* k = new OpenKey(std::move(key));
    std::lock_guard<std::mutex> lock(HandleMutex());
    Handles().insert(k);
    return reinterpret_cast<HKEY>(k);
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

bool Parse(const std::string& text, Hive* hive) {
    if (text.empty()) return true;  // an empty file is an empty registry
    if (text.back() != '\n') return false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    Key* current = nullptr;
    unsigned long long keys = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        if (ended) return false;  // nothing may follow the end line
        std::vector<std::string> t = Tokens(line);
        if (t.empty()) return false;
        if (t[0] == "K") {
            unsigned long long root;
            if (t.size() < 2 || !ParseUnsigned(t[1], kRootCount - 1, &root)) return false;
            Key* k = &hive->roots[root];
            if (t.size() - 2 > kMaxKeyDepth) return false;
            for (size_t i = 2; i < t.size(); ++i) {
                std::u16string name;
                if (!Unescape(t[i], &name) || name.empty()) return false;
                auto& slot = k->subkeys[Fold(name)];
                if (!slot) {
                    slot = std::make_unique<Key>();
                    slot->name = name;
                }
                k = slot.get();
            }
            current = k;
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

void WriteKey(std::string& out, int root, const Key& k, std::vector<const Key*>& chain, unsigned long long* count) {
    out += "K " + std::to_string(root);
    for (const Key* p : chain) {
        out.push_back(' ');
        Escape(out, p->name.data(), p->name.size());
    }
    out.push_back('\n');
    ++*count;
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
    for (const auto& [folded, sub] : k.subkeys) {
        chain.push_back(sub.get());
        WriteKey(out, root, *sub, chain, count);
        chain.pop_back();
    }
}

std::string Serialise(const Hive& hive) {
    std::string out = std::string(kHeader) + "\n";
    unsigned long long count = 0;
    for (int r = 0; r < kRootCount; ++r) {
        std::vector<const Key*> chain;
        WriteKey(out, r, hive.roots[r], chain, &count);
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

LONG ReadFile(const std::string& path, std::string* text) {
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ERROR_SUCCESS;  // no file yet: an empty registry
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return ERROR_CANTREAD;
        }
        if (n == 0) break;
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ERROR_SUCCESS;
}

LONG LoadHive(const std::string& path, Hive* hive) {
    std::string text;
    LONG rc = ReadFile(path, &text);
    if (rc != ERROR_SUCCESS) return rc;
    return Parse(text, hive) ? ERROR_SUCCESS : ERROR_BADDB;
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

LONG StoreHive(const std::string& path, const Hive& hive) {
    std::string text = Serialise(hive);
    std::string tmp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(GetCurrentThreadId());
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ERROR_CANTWRITE;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);  // makes the rename itself durable; best effort
        close(dfd);
    }
    return ERROR_SUCCESS;
}

std::mutex& WriteMutex() {
    static auto* m = new std::mutex;
    return *m;
}

// Runs a read-only operation on the current registry.
LONG ReadOp(const std::function<LONG(Hive&)>& op) {
    Hive hive;
    LONG rc = LoadHive(RegistryPath(), &hive);
    if (rc != ERROR_SUCCESS) return rc;
    return op(hive);
}

// Re-reads the registry under the lock, applies op and, when op changed something, writes it back.
LONG WriteOp(const std::function<LONG(Hive&, bool*)>& op) {
    std::lock_guard<std::mutex> threads(WriteMutex());
    std::string path = RegistryPath();
    MakeParents(path);
    std::string lockPath = path + ".lock";
    int lfd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lfd < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    while (flock(lfd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lfd);
            return ERROR_CANTOPEN;
        }
    }
    Hive hive;
    LONG rc = LoadHive(path, &hive);
    if (rc == ERROR_SUCCESS) {
        bool changed = false;
        rc = op(hive, &changed);
        if (changed) {
            LONG wr = StoreHive(path, hive);
            if (rc == ERROR_SUCCESS) rc = wr;
        }
    }
    flock(lfd, LOCK_UN);
    close(lfd);
    return rc;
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

LONG CreateKey(HKEY hKey, const std::vector<std::u16string>& parts, PHKEY phkResult, LPDWORD disposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    if (base.path.size() + parts.size() > kMaxKeyDepth) return ERROR_BADKEY;
    OpenKey result = base;
    bool created = false;
    LONG rc = WriteOp([&](Hive& hive, bool* changed) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        for (const std::u16string& name : parts) {
            auto& slot = k->subkeys[Fold(name)];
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
        Key* k = KeyOf(hive, base);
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
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        if (parts.empty()) {
            if (!tree) return base.path.empty() ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
            *changed = !k->subkeys.empty() || !k->values.empty();
            k->subkeys.clear();
            k->values.clear();
            return ERROR_SUCCESS;
        }
        Key* parent = Find(k, parts, 0, parts.size() - 1);
        if (!parent) return ERROR_FILE_NOT_FOUND;
        auto it = parent->subkeys.find(Fold(parts.back()));
        if (it == parent->subkeys.end()) return ERROR_FILE_NOT_FOUND;
        if (!tree && !it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(it);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

PLATFORM_API LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM,
                                  const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    return CreateKey(hKey, SplitPath(lpSubKey), phkResult, lpdwDisposition);
}

PLATFORM_API LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM,
                                  const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    std::u16string sub = FromAnsi(lpSubKey);
    return CreateKey(hKey, SplitPath(sub.c_str()), phkResult, lpdwDisposition);
}

PLATFORM_API LONG RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return CreateKey(hKey, SplitPath(lpSubKey), phkResult, nullptr);
}

PLATFORM_API LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return OpenKeyAt(hKey, SplitPath(lpSubKey), phkResult);
}

PLATFORM_API LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    std::u16string sub = FromAnsi(lpSubKey);
    return OpenKeyAt(hKey, SplitPath(sub.c_str()), phkResult);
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
    return SetValue(hKey, lpValueName ? lpValueName : u"", dwType, lpData, cbData);
}

PLATFORM_API LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                 DWORD cbData) {
    if (cbData > 0 && !lpData) return ERROR_INVALID_PARAMETER;
    std::u16string name = FromAnsi(lpValueName);
    if (!IsText(dwType)) return SetValue(hKey, name, dwType, lpData, cbData);
    std::vector<BYTE> wide;
    for (char16_t c : FromAnsi(reinterpret_cast<const char*>(lpData), cbData)) PutUnit(wide, c);
    return SetValue(hKey, name, dwType, wide.data(), static_cast<DWORD>(wide.size()));
}

PLATFORM_API LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    std::u16string folded = Fold(lpValueName ? lpValueName : u"");
    return ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        auto it = k->values.find(folded);
        if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
        if (lpType) *lpType = it->second.type;
        return GiveData(it->second.data, lpData, lpcbData);
    });
}

PLATFORM_API LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                                LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    return ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
        auto it = k->subkeys.begin();
        std::advance(it, dwIndex);
        LONG rc = GiveName(it->second->name, lpName, lpcchName);
        if (rc != ERROR_SUCCESS) return rc;
        if (lpClass && lpcchClass && *lpcchClass > 0) lpClass[0] = 0;
        if (lpcchClass) *lpcchClass = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

PLATFORM_API LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                                LPDWORD lpType, BYTE* lpData, LPDWORD lpcbData) {
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    return ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
        auto it = k->values.begin();
        std::advance(it, dwIndex);
        LONG rc = GiveName(it->second.name, lpValueName, lpcchValueName);
        if (rc != ERROR_SUCCESS) return rc;
        if (lpType) *lpType = it->second.type;
        if (lpData || lpcbData) return GiveData(it->second.data, lpData, lpcbData);
        return ERROR_SUCCESS;
    });
}

PLATFORM_API LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, SplitPath(lpSubKey), false);
}

PLATFORM_API LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    std::u16string sub = FromAnsi(lpSubKey);
    return DeleteKey(hKey, SplitPath(sub.c_str()), false);
}

PLATFORM_API LONG RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, SplitPath(lpSubKey), true); }

PLATFORM_API LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    std::u16string folded = Fold(lpValueName ? lpValueName : u"");
    return WriteOp([&](Hive& hive, bool* changed) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        if (!k->values.erase(folded)) return ERROR_FILE_NOT_FOUND;
        *changed = true;
        return ERROR_SUCCESS;
    });
}

PLATFORM_API LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, BYTE* lpData,
                                   LPDWORD lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!Resolve(hKey, &base)) return ERROR_INVALID_HANDLE;
    std::u16string folded = Fold(FromAnsi(lpValueName));
    return ReadOp([&](Hive& hive) -> LONG {
        Key* k = KeyOf(hive, base);
        if (!k) return ERROR_KEY_DELETED;
        auto it = k->values.find(folded);
        if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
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
}
