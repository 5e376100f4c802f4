/*
 * Exercises the file layer against real files in a temporary folder made for each test. Calls
 * report failure in two ways: those that yield a descriptor, count or position return -1 and store
 * the code for FsGetLastError, while many others return the code itself. The tests therefore often
 * clear the stored code first, so that what they read belongs to the call just made. The layer
 * stays up from one test to the next, and SetUp starts it only when it is down.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/memory.h"
#include "tests/support/deadline.h"

namespace {

constexpr uint32_t kBadArgument = 0x90110004u;
// Doubles as the state of a running layer: FsState returns it while the layer is up, and a second
// FsInit returns it as an error.
constexpr uint32_t kAlreadyInit = 0x90110005u;
constexpr uint32_t kNotInit = 0x90110006u;
// The general code, given for an errno without a closer match such as EIO, and for paths that are
// not regular files.
constexpr uint32_t kFailed = 0x90110009u;
constexpr uint32_t kAccess = 0x90110047u;
constexpr uint32_t kNotFound = 0x90110048u;
constexpr uint32_t kExists = 0x90110049u;
constexpr uint32_t kNoSpace = 0x9011004au;
constexpr uint32_t kTooMany = 0x9011004bu;
constexpr uint32_t kBadHandle = 0x9011004cu;
constexpr uint32_t kBadPath = 0x9011004du;

// Gives each test an empty folder and a cleared last error. The helpers take names relative to
// that folder.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // This state value means that the memory layer is already up, perhaps from an earlier
        // test. Memory is started before the file layer.
        if (MemState() != 0x90100005u) {
            ASSERT_EQ(MemInit(nullptr, nullptr), 0u);
        }
        if (FsState() != kAlreadyInit) {
            ASSERT_EQ(FsInit(), 0u);
        }
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/fsXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        FsSetLastError(0);
    }
    void TearDown() override {
        // Some tests leave folders or files without owner permissions. Restoring them first keeps
        // rm from being stopped by a locked folder.
        std::string cmd = "chmod -R u+rwx '" + dir_ + "' && rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Replaces the whole content if the file exists. The ASSERT macros leave just this helper and
    // not the calling test, which goes on with the failure recorded.
    void Write(const std::string& name, const std::string& content) const {
        int fd = FsOpen(Path(name).c_str(), FS_WRITE | FS_CREATE | FS_TRUNCATE);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(FsWrite(fd, content.data(), content.size()), static_cast<int64_t>(content.size()));
        ASSERT_EQ(FsClose(fd), 0u);
    }
    // The marker keeps a missing file distinct from an empty one, which reads as "".
    std::string Read(const std::string& name) const {
        int fd = FsOpen(Path(name).c_str(), FS_READ);
        if (fd < 0) return "<missing>";
        std::string text;
        char block[4096];
        int64_t n;
        while ((n = FsRead(fd, block, sizeof block)) > 0) text.append(block, static_cast<size_t>(n));
        FsClose(fd);
        return text;
    }
    // Asks the system directly instead of FsExists, so the layer's effects on the disk are checked
    // independently of the layer.
    bool Exists(const std::string& name) const { return ::access(Path(name).c_str(), F_OK) == 0; }
    std::string dir_;
};

TEST_F(FileLayer, StateAndLastError) {
    EXPECT_EQ(FsInit(), kAlreadyInit);
    ASSERT_EQ(FsShutdown(), 0u);
    EXPECT_EQ(FsShutdown(), kNotInit);
    EXPECT_EQ(FsState(), kNotInit);
    char byte;
    // Descriptor 0 is normally standard input. The state must be checked before the descriptor is
    // used, or this read could wait for input and the FsClose below could close it.
    EXPECT_EQ(FsRead(0, &byte, 1), -1);
    EXPECT_EQ(FsGetLastError(), kNotInit);
    EXPECT_EQ(FsOpen(Path("x").c_str(), FS_READ), -1);
    EXPECT_EQ(FsCopyFile(Path("a").c_str(), Path("b").c_str()), kNotInit);
    EXPECT_EQ(FsCommit(0), kNotInit);
    EXPECT_EQ(FsClose(0), kNotInit);
    ASSERT_EQ(FsInit(), 0u);
    EXPECT_EQ(FsGetLastError(), 0u) << "FsInit clears the last error";

    EXPECT_EQ(FsSetLastError(kBadHandle), kBadHandle);
    EXPECT_EQ(FsGetLastError(), kBadHandle);
    EXPECT_EQ(FsSetLastError(0), kBadHandle);  // returns the stored code and clears it
    EXPECT_EQ(FsGetLastError(), 0u);
}

TEST_F(FileLayer, MapsRuntimeErrors) {
    const struct {
        int error;
        uint32_t code;
    } cases[] = {{EACCES, kAccess}, {ENOENT, kNotFound}, {EEXIST, kExists},   {ENOSPC, kNoSpace},
                 {EMFILE, kTooMany}, {EBADF, kBadHandle}, {EINVAL, kBadArgument}, {EIO, kFailed}};
    for (const auto& c : cases) {
        // The mapper both returns the code and stores it as the last error.
        EXPECT_EQ(FsMapErrno(c.error), c.code) << c.error;
        EXPECT_EQ(FsGetLastError(), c.code);
    }
}

TEST_F(FileLayer, AccessFlagPrecedence) {
    // FS_READ_WRITE is a flag of its own, not the sum of the other two. It is looked at first,
    // then read, then write, and no flag at all means read.
    const struct {
        uint32_t flags;
        bool canRead;
        bool canWrite;
    } cases[] = {
        {0, true, false},
        {FS_READ, true, false},
        {FS_WRITE, false, true},
        {FS_READ | FS_WRITE, true, false},  // read is taken before write
        {FS_READ_WRITE, true, true},
        {FS_READ_WRITE | FS_READ, true, true},
        {FS_READ_WRITE | FS_WRITE, true, true},
    };
    for (const auto& c : cases) {
        // Written anew for each case, because a permitted write changes the content.
        Write("f", "abc");
        int fd = FsOpen(Path("f").c_str(), c.flags);
        ASSERT_GE(fd, 0) << c.flags;
        char byte;
        // Cleared so that the code checked after a refused read cannot be left over from an
        // earlier step. The same is done before the write.
        FsSetLastError(0);
        EXPECT_EQ(FsRead(fd, &byte, 1) == 1, c.canRead) << c.flags;
        if (!c.canRead) {
            EXPECT_EQ(FsGetLastError(), kBadHandle);
        }
        FsSetLastError(0);
        EXPECT_EQ(FsWrite(fd, "z", 1) == 1, c.canWrite) << c.flags;
        if (!c.canWrite) {
            EXPECT_EQ(FsGetLastError(), kBadHandle);
        }
        FsClose(fd);
    }
}

TEST_F(FileLayer, CreateTruncateAppendExclusive) {
    EXPECT_EQ(FsOpen(Path("missing").c_str(), FS_READ), -1);
    EXPECT_EQ(FsGetLastError(), kNotFound);

    int fd = FsOpen(Path("new").c_str(), FS_WRITE | FS_CREATE);
    ASSERT_GE(fd, 0);
    FsClose(fd);
    struct stat st;
    ASSERT_EQ(::stat(Path("new").c_str(), &st), 0);
    // A file made through FsOpen is open to its owner alone. The mask drops the file type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(FsOpen(Path("new").c_str(), FS_WRITE | FS_CREATE | FS_EXCLUSIVE), -1);
    EXPECT_EQ(FsGetLastError(), kExists);

    Write("f", "abc");
    // Append mode puts "de" after "abc" without a seek.
    fd = FsOpen(Path("f").c_str(), FS_WRITE | FS_APPEND);
    ASSERT_GE(fd, 0);
    FsWrite(fd, "de", 2);
    FsClose(fd);
    EXPECT_EQ(Read("f"), "abcde");

    fd = FsOpen(Path("f").c_str(), FS_WRITE | FS_TRUNCATE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FsLength(fd), 0);
    FsClose(fd);

    // The permission binds later opens, not this one, so a file can be created for writing and
    // still be read-only on disk.
    fd = FsCreate(Path("ro").c_str(), FS_WRITE, FS_PERM_READ);
    ASSERT_GE(fd, 0);
    FsClose(fd);
    EXPECT_EQ(FsGetPermissions(Path("ro").c_str()), FS_PERM_READ);
    EXPECT_EQ(FsSetPermissions(Path("ro").c_str(), FS_PERM_READ | FS_PERM_WRITE), 0u);
    EXPECT_EQ(FsGetPermissions(Path("ro").c_str()), FS_PERM_READ | FS_PERM_WRITE);
    // The permissions are the return value here, so failure is -1 with a stored code, whereas
    // FsSetPermissions returns its code.
    EXPECT_EQ(FsGetPermissions(Path("missing").c_str()), -1);
    EXPECT_EQ(FsGetLastError(), kNotFound);
}

// A FIFO would block the open until a writer came; a folder or device is no file to read whole. Each
// is refused at once, with the code a folder always got.
TEST_F(FileLayer, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    for (std::string path : {Path("fifo"), dir_, std::string("/dev/zero")}) {
        // The combination with FS_CREATE shows that a path which already exists is judged by its
        // kind even when creation is allowed.
        for (uint32_t flags : {FS_READ, FS_WRITE, FS_READ_WRITE | FS_CREATE}) {
            SCOPED_TRACE(path + " " + std::to_string(flags));
            test_support::Deadline deadline(10);
            FsSetLastError(0);
            EXPECT_EQ(FsOpen(path.c_str(), flags), -1);
            EXPECT_EQ(FsGetLastError(), kFailed);
        }
    }
    EXPECT_EQ(FsCreate(Path("fifo").c_str(), FS_WRITE, FS_PERM_WRITE), -1);
    // The copy must refuse the source before it leaves a target behind.
    EXPECT_EQ(FsCopyFile(Path("fifo").c_str(), Path("copy").c_str()), kFailed);
    EXPECT_FALSE(Exists("copy"));
}

TEST_F(FileLayer, PathErrors) {
    EXPECT_EQ(FsDelete(Path("missing").c_str()), kNotFound);
    EXPECT_EQ(FsDelete(nullptr), kBadArgument);
    EXPECT_FALSE(FsExists(Path("missing").c_str()));
    Write("f", "x");
    EXPECT_TRUE(FsExists(Path("f").c_str()));
    EXPECT_EQ(FsDelete(Path("f").c_str()), 0u);
    EXPECT_FALSE(Exists("f"));

    if (::geteuid() != 0) {  // root passes permission checks
        // Mode 0500 lets the owner enter the folder but not add to it, so creating a file inside
        // is denied.
        ASSERT_EQ(::mkdir(Path("locked").c_str(), 0500), 0);
        EXPECT_EQ(FsOpen(Path("locked/f").c_str(), FS_WRITE | FS_CREATE), -1);
        EXPECT_EQ(FsGetLastError(), kAccess);
    }
}

TEST_F(FileLayer, PathConversion) {
    char16_t wide[300];
    size_t size = sizeof wide;
    std::string p260(260, 'a');
    EXPECT_EQ(FsPathToWide(p260.c_str(), wide, &size), 0u);
    // The size counts bytes and includes the terminator: 260 units and one more make 261, times 2.
    // One further character is over the limit.
    EXPECT_EQ(size, 522u);
    size = sizeof wide;
    EXPECT_EQ(FsPathToWide((p260 + "a").c_str(), wide, &size), kBadPath);
    // FsOpen applies the same limit, and these 301 characters give the path code.
    EXPECT_EQ(FsOpen(("/" + std::string(300, 'a')).c_str(), FS_READ), -1);
    EXPECT_EQ(FsGetLastError(), kBadPath);

    // The valid case mixes sequences of one, two and three bytes: c3 a9 becomes U+00E9 and e2 82
    // ac becomes U+20AC. Four-byte sequences would need a surrogate pair and are refused.
    const struct {
        const char* path;
        uint32_t rc;
        std::u16string wide;
    } cases[] = {
        {"a\xc3\xa9\xe2\x82\xac", 0, u"a\u00e9\u20ac"},
        {"\xf0\x9f\x98\x80", kBadArgument, u""},  // four-byte sequence
        {"\xc0\xaf", kBadArgument, u""},          // overlong "/"
        {"\xed\xa0\x80", kBadArgument, u""},      // encoded surrogate
        {"a\xc3", kBadArgument, u""},             // cut sequence
        {"\xe2\x28\xac", kBadArgument, u""},      // bad continuation
        {"\x80", kBadArgument, u""},
    };
    for (const auto& c : cases) {
        // The size is capacity going in and bytes used coming out, so it must be set again for
        // each case.
        size = sizeof wide;
        EXPECT_EQ(FsPathToWide(c.path, wide, &size), c.rc) << c.path;
        if (c.rc == 0) {
            EXPECT_EQ(size, 2 * (c.wide.size() + 1));
            // Building the string from the bare pointer reads up to the terminator, so this also
            // proves that one was written.
            EXPECT_EQ(std::u16string(wide), c.wide);
        }
    }
    size = 4;  // room for one unit and no terminator
    EXPECT_EQ(FsUtf8ToUtf16("ab", 2, wide, &size), kNoSpace);
    size = 0;
    // A null output asks for the size needed: two units and the terminator, 6 bytes.
    EXPECT_EQ(FsUtf8ToUtf16("ab", 2, nullptr, &size), 0u);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(FsPathToWide(nullptr, wide, &size), kBadArgument);
}

TEST_F(FileLayer, AnsiConversion) {
    char ansi[FS_MAX_PATH_BYTES];
    // The two UTF-8 bytes c3 a9 become the single byte e9.
    EXPECT_EQ(FsPathToAnsi("caf\xc3\xa9", ansi, sizeof ansi), 0u);
    EXPECT_STREQ(ansi, "caf\xe9");
    EXPECT_EQ(FsPathToAnsi("\xc4\x80", ansi, sizeof ansi), kBadPath);  // U+0100 is not in the code page
    EXPECT_EQ(FsPathToAnsi("", ansi, sizeof ansi), kBadPath);
}

TEST_F(FileLayer, DescriptorOperations) {
    Write("f", "0123456789");
    int fd = FsOpen(Path("f").c_str(), FS_READ_WRITE);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FsLength(fd), 10);
    EXPECT_EQ(FsSeek(fd, 4, FS_SEEK_SET), 4);
    EXPECT_EQ(FsTell(fd), 4);
    EXPECT_EQ(FsSeek(fd, -2, FS_SEEK_END), 8);
    // Origin 3 is refused, and the stored code is kNotFound, not the bad-argument code one might
    // expect.
    EXPECT_EQ(FsSeek(fd, 0, 3), -1);
    EXPECT_EQ(FsGetLastError(), kNotFound);
    // Filled with zeros so that the 3 bytes read below form a terminated string.
    char buf[4] = {};
    EXPECT_EQ(FsReadAt(fd, 2, buf, 3), 3);
    EXPECT_STREQ(buf, "234");
    EXPECT_EQ(FsWriteAt(fd, 0, "ab", 2), 2);
    // Returns the new size. Writing "ab" made the content "ab23456789", and the cut to 4 leaves
    // "ab23".
    EXPECT_EQ(FsSetSize(fd, 4), 4);
    EXPECT_EQ(FsCommit(fd), 0u);
    EXPECT_EQ(FsClose(fd), 0u);
    EXPECT_EQ(Read("f"), "ab23");
    EXPECT_EQ(FsCommit(fd), kBadHandle);  // commit and close give the code itself, not -1
    EXPECT_EQ(FsClose(fd), kBadHandle);
    EXPECT_EQ(FsGetLastError(), kBadHandle);
    EXPECT_EQ(FsReadAt(fd, 0, buf, 1), -1);
}

TEST_F(FileLayer, ReadsLines) {
    Write("lines", "ab\ncd\r\n\nlast");
    int fd = FsOpen(Path("lines").c_str(), FS_READ);
    ASSERT_GE(fd, 0);
    char line[64];
    ASSERT_NE(FsReadLine(line, sizeof line, fd), nullptr);
    EXPECT_STREQ(line, "ab\n");
    // The position is just past the first line feed, so no read-ahead may be lost between calls
    // that read lines and calls that use the position.
    EXPECT_EQ(FsTell(fd), 3);
    // The argument order differs from FsReadLine: the descriptor comes first here and last there.
    // The trimmed form drops a carriage return along with the line feed.
    ASSERT_NE(FsReadLineTrimmed(fd, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "cd");
    // An empty line is a valid result and gives "", while null stands for the end of the file or a
    // bad argument.
    ASSERT_NE(FsReadLineTrimmed(fd, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "");
    ASSERT_NE(FsReadLineTrimmed(fd, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "last");  // no line feed: the whole chunk
    EXPECT_EQ(FsReadLine(line, sizeof line, fd), nullptr);

    FsSeek(fd, 0, FS_SEEK_SET);
    // Room for two characters and the terminator, so "ab\n" arrives in two pieces and its line
    // feed comes alone.
    char small[3];
    ASSERT_NE(FsReadLine(small, sizeof small, fd), nullptr);  // reads at most size - 1 bytes
    EXPECT_STREQ(small, "ab");
    ASSERT_NE(FsReadLine(small, sizeof small, fd), nullptr);
    EXPECT_STREQ(small, "\n");
    EXPECT_EQ(FsReadLine(small, 0, fd), nullptr);
    EXPECT_EQ(FsReadLine(nullptr, 8, fd), nullptr);
    EXPECT_EQ(FsReadLine(small, sizeof small, -1), nullptr);
    FsClose(fd);
}

TEST_F(FileLayer, RenameNeverReplaces) {
    Write("a", "A");
    Write("b", "B");
    // A plain POSIX rename would silently replace the target. Here the call is refused and both
    // files keep their content.
    EXPECT_EQ(FsRename(Path("a").c_str(), Path("b").c_str()), kExists);
    EXPECT_EQ(Read("a"), "A");
    EXPECT_EQ(Read("b"), "B");
    EXPECT_EQ(FsRename(Path("a").c_str(), Path("c").c_str()), 0u);
    EXPECT_FALSE(Exists("a"));
    EXPECT_EQ(Read("c"), "A");
    EXPECT_EQ(FsRename(Path("a").c_str(), Path("d").c_str()), kNotFound);
}

TEST_F(FileLayer, CopyFile) {
    std::string big(20000, 0);
    // As 7 is odd, the pattern runs through all 256 byte values, zeros included, before it
    // repeats.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    Write("src", big);
    // The copy must take over the read-only permission and still get its content written.
    ASSERT_EQ(::chmod(Path("src").c_str(), 0400), 0);
    EXPECT_EQ(FsCopyFile(Path("src").c_str(), Path("dst").c_str()), 0u);
    EXPECT_EQ(Read("dst"), big);
    EXPECT_EQ(FsGetPermissions(Path("dst").c_str()), FS_PERM_READ);

    Write("empty", "");
    EXPECT_EQ(FsCopyFile(Path("empty").c_str(), Path("empty2").c_str()), 0u);
    // An empty source must still produce a target, as the helper would return "<missing>" without
    // one.
    EXPECT_EQ(Read("empty2"), "");
}

TEST_F(FileLayer, CopyFileFailuresLeaveNoTarget) {
    Write("src", "data");
    Write("existing", "keep");
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
    // When the target already exists, the copy did not create it, so the cleanup after a failure
    // must leave it alone.
    const struct {
        const char* name;
        std::string source;
        std::string target;
        uint32_t rc;
    } cases[] = {
        {"missing source", "missing", "t1", kNotFound},
        {"existing target", "src", "existing", kExists},
        {"unreadable source (a folder)", "folder", "t2", kFailed},
        {"target folder missing", "src", "nofolder/t3", kNotFound},
    };
    for (const auto& c : cases) {
        FsSetLastError(0);
        EXPECT_EQ(FsCopyFile(Path(c.source).c_str(), Path(c.target).c_str()), c.rc) << c.name;
        // FsCopyFile returns the code and stores it as well, and both must agree.
        EXPECT_EQ(FsGetLastError(), c.rc) << c.name;
        if (c.target != "existing") {
            EXPECT_FALSE(Exists(c.target)) << c.name;
        }
    }
    EXPECT_EQ(Read("existing"), "keep");

    if (::geteuid() != 0) {
        // Mode 0 bars the owner too, but not root, hence the check around this step.
        ASSERT_EQ(::chmod(Path("src").c_str(), 0), 0);
        EXPECT_EQ(FsCopyFile(Path("src").c_str(), Path("t4").c_str()), kAccess);
        EXPECT_FALSE(Exists("t4"));
    }
}

TEST_F(FileLayer, CopyFileFailingMidwayLeavesNoTarget) {
    Write("src", std::string(20000, 'x'));
    // A file-size limit makes the second block's write come up short.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. When it is ignored, the write past the limit
    // fails with an error that the copy can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // Just the soft limit is lowered. The hard limit stays, so the saved value can be set again
    // without privileges.
    limit.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is held until the limit and the signal handler are restored, since both apply to
    // the whole process, including the test's own output.
    uint32_t rc = FsCopyFile(Path("src").c_str(), Path("dst").c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // The exact code is left open; what matters is that the copy fails and its partial target is
    // removed.
    EXPECT_NE(rc, 0u);
    EXPECT_FALSE(Exists("dst"));
}

}  // namespace
