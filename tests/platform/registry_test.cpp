/*
 * Runs the registry calls against a file on disk and checks both the returned codes and the bytes
 * of that file. The tests share a fixture that supplies the file's folder, path and contents, and
 * they alternate between going through key handles and editing the file behind the calls' back.
 * Later tests bring in child processes made with fork, including ones killed while writing, to
 * check that updates are neither lost nor left half done. Children are waited for before the
 * parent checks what they wrote.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "tests/support/fixtures.h"

namespace {

// Adds short helpers for text values and key lookup to the shared fixture, so that the tests can
// state a key's expected content in one line.
class Registry : public testutil::RegistryFixture {
protected:
    // Passes the size in bytes with the terminator counted, as REG_SZ data is stored: "both" gives
    // (4 + 1) * 2 = 10.
    static LONG SetText(HKEY key, const char16_t* name, const std::u16string& value) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    }
    // Returns an empty string on any failure, so a caller that must tell a missing value from an
    // empty one passes rc. The buffer takes 512 units, terminator included, and the result ends at
    // the first zero unit, which makes this unfit for text with embedded zeros.
    static std::u16string GetText(HKEY key, const char16_t* name, LONG* rc = nullptr) {
        char16_t buf[512] = {};
        DWORD size = sizeof buf;
        DWORD type = 0;
        LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        if (rc) *rc = r;
        return r == ERROR_SUCCESS ? std::u16string(buf) : std::u16string();
    }
    // Any failure to open counts as absent, an unreadable file as well as a missing key. The probe
    // handle is closed at once, so calls leave nothing open.
    static bool Exists(HKEY root, const char16_t* path) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
};

TEST_F(Registry, PredefinedKeysHaveSignExtendedValues) {
    // The 32-bit constant 0x80000000 is widened as a signed number, which fills the upper half of
    // the 64-bit handle with ones. Plain zero extension would give another value and the
    // comparison would fail.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT), 0xFFFFFFFF80000000ull);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), 0xFFFFFFFF80000001ull);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE), 0xFFFFFFFF80000002ull);
}

TEST_F(Registry, CreateSetQueryAndReopen) {
    HKEY key = nullptr;
    DWORD disp = 0;
    // One call makes the whole chain of missing parents: CLSID, {1} and InprocServer32.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{1}\\InprocServer32", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    // A null name means the key's default value, which is read back further down under the empty
    // name.
    ASSERT_EQ(SetText(key, nullptr, u"/opt/lib/libX.so"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"ThreadingModel", u"both"), ERROR_SUCCESS);
    DWORD flags = 0x400;
    ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4), ERROR_SUCCESS);
    RegCloseKey(key);

    // A second open (names compare case-insensitively) sees what the file holds.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"clsid\\{1}\\inprocserver32", 0, nullptr, 0, KEY_READ, nullptr,
                              &key, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetText(key, u""), u"/opt/lib/libX.so");
    EXPECT_EQ(GetText(key, u"threadingmodel"), u"both");
    DWORD type = 0, value = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, u"Flags", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 0x400u);
    LONG rc;
    GetText(key, u"Missing", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, u"CLSID"));  // roots are separate trees
}

TEST_F(Registry, QuerySizesAndShortBuffers) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test", &key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"v", u"hello"), ERROR_SUCCESS);
    DWORD size = 0;
    // With a null buffer the call reports the size needed: five units and the terminator, 6 * 2 =
    // 12 bytes.
    ASSERT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    char16_t small[3];
    size = sizeof small;
    // Six bytes are too few for twelve, so the call fails but still stores the full size, from
    // which a caller can allocate and retry.
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(Registry, AnyUtf16RoundTrips) {
    // The space, percent sign and colon also serve as marks in the file's own line format, so they
    // must be escaped there and restored on reading; 0xD83D 0xDE00 is one character in two units.
    const std::u16string name = {u'k', u' ', u'%', u':', 0x00E9, 0xD83D, 0xDE00, u'\t'};
    const std::u16string text = {u'a', 0, u'%', u'\n', 0xDC00, u'"', u'z'};  // embedded NUL, lone surrogate
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, name.c_str(), &key), ERROR_SUCCESS);
    // The data is handed over without a terminator, 7 units or 14 bytes, and has to come back with
    // exactly that size, none added.
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size() * 2)),
              ERROR_SUCCESS);
    std::vector<BYTE> blob = {0, 1, 0xFF, 0x80, 7};
    ASSERT_EQ(RegSetValueExW(key, u"blob", 0, REG_BINARY, blob.data(), 5), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char16_t buf[16];
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buf, size / 2), text);
    BYTE got[8];
    size = sizeof got;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"blob", nullptr, &type, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(got, got + size), blob);
    RegCloseKey(key);
}

TEST_F(Registry, EnumerateAndDeleteTree) {
    HKEY key = nullptr;
    for (const char16_t* path : {u"App\\b", u"App\\A\\deep\\deeper", u"App\\c"}) {
        ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path, &key), ERROR_SUCCESS);
        SetText(key, nullptr, u"x");
        RegCloseKey(key);
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"App", 0, KEY_READ, &key), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        char16_t name[32];
        DWORD len = 32;
        LONG rc = RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        // On entry len is the room in units with the terminator; on return it is the name's length
        // without it, hence the reset on each pass.
        EXPECT_EQ(len, std::u16string(name).size());
        names.emplace_back(name);
    }
    // The keys were created in the order b, A, c, so this shows that enumeration sorts the names.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"b", u"c"}));
    char16_t tiny[1];
    DWORD len = 1;
    EXPECT_EQ(RegEnumKeyExW(key, 0, tiny, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    EXPECT_EQ(RegDeleteKeyW(key, u"A"), ERROR_ACCESS_DENIED);  // has subkeys
    EXPECT_EQ(RegDeleteKeyW(key, u"b"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, u"b"), ERROR_FILE_NOT_FOUND);
    // Unlike RegDeleteKeyW, this takes the subkeys along, and it finds "A" under the name "a".
    EXPECT_EQ(RegDeleteTreeW(key, u"a"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"App\\A\\deep"));
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, u"App\\c"));
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"App"), ERROR_SUCCESS);
    // The open handle now names a deleted key.
    EXPECT_EQ(SetText(key, u"v", u"x"), ERROR_KEY_DELETED);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"App"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{0x1234})), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, DeleteValueAndEnumerateValues) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"V", &key), ERROR_SUCCESS);
    SetText(key, u"one", u"1");
    SetText(key, u"two", u"2");
    EXPECT_EQ(RegDeleteValueW(key, u"ONE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"one"), ERROR_FILE_NOT_FOUND);
    char16_t name[8];
    DWORD len = 8;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"two");
    // The call before wrote the name's length, 3, into len, so the full capacity is set again.
    len = 8;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(Registry, NarrowFormsConvertFromTheAnsiCodePage) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Caf\xE9", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // In the Windows-1252 code page byte 0x80 is the euro sign, U+20AC. The size 5 covers that
    // byte, "uro" and the terminator.
    ASSERT_EQ(RegSetValueExA(key, "name", 0, REG_SZ, reinterpret_cast<const BYTE*>("\x80uro"), 5), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, u"name"), u"\u20ACuro");
    SetText(key, u"wide", u"\u4E00\u00E9");
    char narrow[8];
    DWORD size = sizeof narrow;
    ASSERT_EQ(RegQueryValueExA(key, "WIDE", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_SUCCESS);
    // U+4E00 has no form in the code page and becomes '?', U+00E9 becomes the byte 0xE9; with the
    // terminator that makes three bytes.
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(narrow, "?\xE9");
    RegCloseKey(key);
    EXPECT_TRUE(Exists(HKEY_LOCAL_MACHINE, u"Software\\Caf\u00E9"));
}

TEST_F(Registry, BrokenFileIsRefusedAndKept) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Keep", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string good = ReadFile();
    const std::string broken[] = {
        good.substr(0, good.size() / 2),          // truncated
        good.substr(0, good.size() - 1),          // last newline lost
        "garbage\n",
        good + "K 0 :Extra\n",                    // content after the end line
        "poltfonolix-registry 1\nK 9 :x\nend 1\n",  // no such root
        "poltfonolix-registry 1\nK 0 :x%00\nend 1\n",  // bad escape
        [] {  // nested far deeper than keys may be
            // Builds one key line with 300000 nested names, enough to exhaust the stack of a
            // loader that recursed once per level.
            std::string line = "poltfonolix-registry 1\nK 0";
            for (int i = 0; i < 300000; ++i) line += " :a";
            return line + "\nend 1\n";
        }(),
    };
    for (const std::string& bytes : broken) {
        dir_.Write("registry", bytes);
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Keep", 0, KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Other", &key), ERROR_BADDB);
        EXPECT_EQ(ReadFile(), bytes);  // a write does not replace a file it cannot read
    }
    dir_.Write("registry", good);
    // Once the bytes are back the key opens again, so an earlier ERROR_BADDB must not stick.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Keep", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, KeysNestAtMostFiveHundredTwelveDeep) {
    auto path = [](int depth) {
        std::u16string p = u"N";
        for (int i = 1; i < depth; ++i) p += u"\\n";
        return p;
    };
    struct Case {
        int depth;
        LONG rc;
    } cases[] = {{512, ERROR_SUCCESS}, {513, ERROR_BADKEY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, path(c.depth).c_str(), &key), c.rc);
        if (key) RegCloseKey(key);
        EXPECT_EQ(Exists(HKEY_CLASSES_ROOT, path(c.depth).c_str()), c.rc == ERROR_SUCCESS);
    }
    HKEY deepest = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, path(512).c_str(), 0, KEY_READ, &deepest), ERROR_SUCCESS);
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyW(deepest, u"more", &below), ERROR_BADKEY);  // the depth counts from the root
    RegCloseKey(deepest);
}

TEST_F(Registry, MissingOrEmptyFileIsAnEmptyRegistry) {
    HKEY key = nullptr;
    // Neither a file that does not exist nor one of zero length counts as damaged, so the code is
    // that of a missing key and not ERROR_BADDB.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    dir_.Write("registry", "");
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Now", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kKeys = 40;
    // Names are prefix plus two letters, the first cycling through the alphabet and the second
    // counting the rounds: i = 0 gives Aa, 25 gives Za, 26 gives Ab. They stay distinct even when
    // case is ignored, so the final count can be exact.
    auto writer = [](const char16_t* prefix) {
        for (int i = 0; i < kKeys; ++i) {
            std::u16string path = std::u16string(u"Race\\") + prefix + static_cast<char16_t>(u'A' + i % 26) +
                                  static_cast<char16_t>(u'a' + i / 26);
            HKEY key = nullptr;
            if (RegCreateKeyW(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
            RegCloseKey(key);
        }
        return true;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit skips the test framework's shutdown and the fixture's destructors, which are the
    // parent's to run.
    if (child == 0) _exit(writer(u"child") ? 0 : 1);
    // Expected rather than asserted, so a failure here still reaches waitpid and leaves no child
    // behind.
    EXPECT_TRUE(writer(u"parent"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    HKEY race = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Race", 0, KEY_READ, &race), ERROR_SUCCESS);
    DWORD count = 0;
    char16_t name[32];
    for (;; ++count) {
        DWORD len = 32;
        if (RegEnumKeyExW(race, count, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    }
    EXPECT_EQ(count, 2u * kKeys);
    RegCloseKey(race);
}

// A FIFO would block the first call until a writer came, /dev/zero would be read until memory ran
// out: what is not a regular file is refused at once like an unreadable file, and so is a file
// over the size limit.
TEST_F(Registry, RefusesWhatIsNotASmallRegularFileWithoutBlocking) {
    ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
    {
        std::ofstream big(dir_.File("big"), std::ios::binary);
    }
    ASSERT_EQ(truncate(dir_.File("big").c_str(), (off_t{64} << 20) + 1), 0);  // sparse: costs no disk
    struct Case {
        std::string path;
        LONG rc;
    } cases[] = {
        {dir_.File("fifo"), ERROR_CANTREAD},
        {"/dev/zero", ERROR_CANTREAD},
        {dir_.Path(), ERROR_CANTREAD},
        {dir_.File("big"), ERROR_FILE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The variable is read again by later calls, so setting it here switches the registry to
        // another path within one process.
        setenv("PLATFORM_REGISTRY", c.path.c_str(), 1);
        testutil::Deadline deadline(10);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Any", 0, KEY_READ, &key), c.rc);
        if (c.path != "/dev/zero") {
            EXPECT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Any", &key), c.rc);
        }
    }
}

// Each key's line names only that key, so a deep key costs one line per level, not its whole path.
TEST_F(Registry, DeepKeysWriteEachNameOnce) {
    std::u16string deep = u"Deep";
    for (int i = 1; i < 512; ++i) deep += u"\\level";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, deep.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Unrelated", &key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"v", u"x"), ERROR_SUCCESS);
    RegCloseKey(key);
    // Spelling out the full path on each line would cost about 512 * 511 / 2 * 6 characters, some
    // 785000, so the bound tells the two layouts apart.
    EXPECT_LT(ReadFile().size(), 16u * 1024);  // 512 lines of about 15 bytes
    EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, deep.c_str()));
}

TEST_F(Registry, FilesOfTheFirstVersionStillLoad) {
    // Here a K line gives the root number and the full path, and the S and D lines below it hold
    // that key's values. The S line has an empty name, type 1 and text with an escaped zero unit.
    // The closing number, 7, matches the count of K lines.
    dir_.Write("registry",
               "poltfonolix-registry 1\nK 0\nK 0 :CLSID\nK 0 :CLSID :{1}\nS : 1 :old%0000\n"
               "K 0 :CLSID :{1} :InprocServer32\nD :Flags 7\nK 1\nK 2\nK 3\nend 7\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{1}", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, u""), u"old");
    // Loading alone keeps the old form; this write is what brings the new one, so the values
    // loaded before must survive it.
    ASSERT_EQ(SetText(key, u"New", u"new"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile().rfind("poltfonolix-registry 2 ", 0), 0u);  // rewritten in the new form
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{1}\\InprocServer32", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD flags = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"Flags", nullptr, nullptr, reinterpret_cast<BYTE*>(&flags), &size), ERROR_SUCCESS);
    EXPECT_EQ(flags, 7u);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{1}", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, u"new"), u"new");
    RegCloseKey(key);
}

// Reads keep the file as it is; a change made by anyone else is seen by the next call, even one that
// keeps the file's size or is written in place.
TEST_F(Registry, ReadsNeverRewriteAndChangesAreSeen) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Seen", &key), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"v", u"one"), ERROR_SUCCESS);
    struct stat before{};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(GetText(key, u"v"), u"one");
        EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, u"Seen"));
    }
    struct stat after{};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    // A file replaced by rename would have another inode, one rewritten in place another
    // modification time; both must be unchanged.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    std::string text = ReadFile();
    size_t at = text.find(":one");
    ASSERT_NE(at, std::string::npos);
    std::string same = text;
    same.replace(at, 4, ":two");
    dir_.Write("registry", same);  // in place, same size, likely the same coarse file time
    EXPECT_EQ(GetText(key, u"v"), u"two");

    pid_t child = fork();  // another process's write: a new file renamed into place
    ASSERT_GE(child, 0);
    // The child uses the handle it inherited through fork, and the parent's own copy must then see
    // the new value.
    if (child == 0) _exit(SetText(key, u"v", u"six") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetText(key, u"v"), u"six");
    RegCloseKey(key);
}

// Writers killed at any moment leave no temporary file behind once the next writer has run, and
// files that earlier writers left under their old names are removed too.
TEST_F(Registry, NextWriterRemovesWhatKilledWritersLeft) {
    auto leftovers = [&] {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.Path().c_str());
        while (const dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.rfind("registry.tmp", 0) == 0) names.push_back(n);
        }
        closedir(d);
        return names;
    };
    dir_.Write("registry.tmp.4242.17", "half");
    dir_.Write("registry.tmp", "half");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Kill", &key), ERROR_SUCCESS);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    for (int round = 0; round < 20; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Rewrites one value without end, so that the kill below is what stops this child.
            for (DWORD i = 0;; ++i) RegSetValueExW(key, u"n", 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4);
        }
        // The wait grows from 2000 to 2000 + 700 * 19 = 15300 microseconds, so the kills fall at
        // different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + 700 * round));
        kill(child, SIGKILL);
        // Reaping first makes sure that the killed writer is gone before the next write looks for
        // its remains.
        waitpid(child, nullptr, 0);
        DWORD done = 1;
        ASSERT_EQ(RegSetValueExW(key, u"done", 0, REG_DWORD, reinterpret_cast<BYTE*>(&done), 4), ERROR_SUCCESS);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "round " << round;
    }
    RegCloseKey(key);
}

TEST(RegistryPath, FallsBackToXdgDataHome) {
    testutil::TempDir dir;
    // PLATFORM_REGISTRY would take precedence over the XDG folder, so it has to be gone for this
    // test.
    unsetenv("PLATFORM_REGISTRY");
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"Xdg", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(access(dir.File("poltfonolix/registry").c_str(), R_OK), 0);
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
