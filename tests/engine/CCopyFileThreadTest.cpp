/*
 * Tests CCopyFileThread copying one item from the source folder into dest, mostly on the fixture's
 * volume and in places from a second loop volume. The Copy helper builds the action, as RoomyCopy
 * when asked, runs it without progress and returns it so a test can read mError, mErrorClass and
 * mDoneBytes. Results are checked on disk: data, resource fork and Finder information kept as
 * extended attributes, other attributes, mode, times and file kind. Cancellation, a vanishing
 * source and a full volume must each leave an older file of the same name untouched and no
 * temporary file behind.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/CBaseCompareFolder.h"
#include "engine/CBaseThread.h"
#include "engine/CCopyFileThread.h"
#include "filesystem/UFile.h"
#include "tests/engine/StoppingWalker.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/filesystem/FileObjectTestSupport.h"
#include "toolkit/CListStructs.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

// The name of the temporary file each test expects to be gone after a copy, whether the copy
// succeeded or failed.
const std::string kTemporaryName = "QOREVTemporaryFile1247853912Zx";
// The extended attributes in which the copy is expected to carry the resource fork and the Finder
// information.
constexpr const char* kResourceFork = "user.com.apple.ResourceFork";
constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";

// Reads one extended attribute without following a symbolic link. Any failure, such as a missing
// attribute or a value over 64 KB, gives nullopt, so a test can tell an absent attribute from an
// empty one.
std::optional<std::string> Attribute(const std::filesystem::path& path, const char* name)
{
    char value[65536];
    const ssize_t length = lgetxattr(path.c_str(), name, value, sizeof value);
    if (length < 0)
        return std::nullopt;
    return std::string(value, std::size_t(length));
}

// Creates or replaces the attribute; a failing ASSERT ends only this helper, not the calling test.
void SetAttribute(const std::filesystem::path& path, const char* name, const std::string& value)
{
    ASSERT_EQ(lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name;
}

// lstat describes a link itself, not its target. On failure the test is marked failed and a zeroed
// struct is returned.
struct stat Status(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A copy told that the destination has room, whatever the volume says.
class RoomyCopy : public CCopyFileThread {
public:
    using CCopyFileThread::CCopyFileThread;
    // 0xFFFFFFFF kilobytes is the largest UInt32, so the room check always passes and a lack of
    // space only shows up while writing.
    UInt32 GetFreeSize(SInt16) override { return 0xFFFFFFFF; }
};

class CCopyFileThreadTest : public TwoFoldersTest {
protected:
    // The template lets a test choose RoomyCopy; the action is returned after it has run so its
    // fields can be read.
    template <typename Action = CCopyFileThread>
    std::unique_ptr<Action> Copy(const std::string& name, CBaseThread* walker = nullptr)
    {
        auto action = std::make_unique<Action>(mVRefNum, mSourceID, PString(name), mVRefNum, mDestID);
        action->ExecuteAction(walker, nullptr, nullptr);
        return action;
    }

    std::filesystem::path Source(const std::string& name) const { return *this / ("source/" + name); }
    std::filesystem::path Dest(const std::string& name) const { return *this / ("dest/" + name); }
    bool TemporaryFileLeft() const { return std::filesystem::exists(Dest(kTemporaryName)); }
};

// Each case must arrive with its data, its resource fork, the Finder information and other
// attributes, mode 0640 and the modification time to the nanosecond. mDoneBytes must count both
// forks: for "both forks" that is 100000 + 9 = 100009 bytes.
TEST_F(CCopyFileThreadTest, CopiesBothForksWithTheSourcesInformation)
{
    struct Case {
        const char* name;
        std::string data;
        std::string resource;
    };
    const Case cases[] = {
        {"data only", "the data fork", ""},
        {"resource only", "", std::string(3000, 'r')},
        {"both forks", std::string(100000, 'd'), "resources"},
        {"both empty", "", ""},
        // The copy's catalog name is a short form of its own: the information must reach it.
        {"a name longer than any catalog name", "long", "named"},
    };
    // 32 bytes of Finder information: the first eight are the type "TEXT" and the creator "ttxt",
    // and the rest are zero.
    std::string finderInfo(32, '\0');
    finderInfo.replace(0, 8, "TEXTttxt");
    for (const Case& c : cases) {
        WriteText(Source(c.name), c.data);
        if (!c.resource.empty())
            SetAttribute(Source(c.name), kResourceFork, c.resource);
        SetAttribute(Source(c.name), kFinderInfo, finderInfo);
        SetAttribute(Source(c.name), "user.comment", "kept");
        chmod(Source(c.name).c_str(), 0640);
        // utimensat takes the access time first and the modification time second; only the second
        // is checked on the copy.
        const timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
        utimensat(AT_FDCWD, Source(c.name).c_str(), times, 0);

        const auto action = Copy(c.name);
        EXPECT_EQ(action->mError, noErr) << c.name;
        EXPECT_EQ(action->mDoneBytes, c.data.size() + c.resource.size()) << c.name;
        EXPECT_EQ(testsupport::ReadFile(Dest(c.name)), c.data) << c.name;
        // A missing resource fork attribute counts as empty, which is what "data only" expects.
        EXPECT_EQ(Attribute(Dest(c.name), kResourceFork).value_or(""), c.resource) << c.name;
        EXPECT_EQ(Attribute(Dest(c.name), kFinderInfo), finderInfo) << c.name;
        EXPECT_EQ(Attribute(Dest(c.name), "user.comment"), "kept") << c.name;
        const struct stat copy = Status(Dest(c.name));
        EXPECT_EQ(copy.st_mode & 07777, 0640u) << c.name;
        EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000) << c.name;
        EXPECT_EQ(copy.st_mtim.tv_nsec, 987654321) << c.name;
        EXPECT_FALSE(TemporaryFileLeft()) << c.name;
    }
}

// These items are reproduced as the kind they are: the link with its target text, the fifo and the
// device node with their mode and device number, a program with its file capability, and a file
// with a POSIX access list. Each must match the source in st_mode, st_rdev and the nanoseconds of
// its modification time. Setting the capability runs setcap, which must succeed for the test to go
// on.
TEST_F(CCopyFileThreadTest, ClonesLinksNodesCapabilitiesAndAcls)
{
    std::filesystem::create_symlink("../elsewhere/target", Source("link"));
    ASSERT_EQ(mkfifo(Source("fifo").c_str(), 0620), 0);
    ASSERT_EQ(mknod(Source("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::filesystem::copy_file("/bin/true", Source("program"));
    chmod(Source("program").c_str(), 0755);
    ASSERT_EQ(testsupport::RunProcess({"setcap", "cap_net_raw+ep", Source("program").string()}).exitStatus, 0);
    // An access list: owner rwx, user 1000 r, group r, mask r, others none.
    const unsigned char acl[] = {2, 0, 0, 0, 1, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 4, 0, 0xE8, 3, 0, 0,
                                 4, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0x20, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    WriteText(Source("shared"), "with an access list");
    SetAttribute(Source("shared"), "system.posix_acl_access", std::string(reinterpret_cast<const char*>(acl), sizeof acl));

    for (const char* name : {"link", "fifo", "null", "program", "shared"}) {
        const auto action = Copy(name);
        EXPECT_EQ(action->mError, noErr) << name;
        const struct stat source = Status(Source(name));
        const struct stat copy = Status(Dest(name));
        // st_mode holds the file kind as well as the permissions, so a fifo copied as a plain file
        // fails here.
        EXPECT_EQ(copy.st_mode, source.st_mode) << name;
        EXPECT_EQ(copy.st_rdev, source.st_rdev) << name;
        EXPECT_EQ(copy.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << name;
    }
    EXPECT_EQ(std::filesystem::read_symlink(Dest("link")), "../elsewhere/target");
    EXPECT_EQ(Attribute(Dest("program"), "security.capability"), Attribute(Source("program"), "security.capability"));
    EXPECT_TRUE(Attribute(Dest("program"), "security.capability"));
    EXPECT_FALSE(Attribute(Dest("program"), kFinderInfo)) << "a program's implied type is not stored";
    EXPECT_EQ(Attribute(Dest("shared"), "system.posix_acl_access"), Attribute(Source("shared"), "system.posix_acl_access"));
    EXPECT_FALSE(TemporaryFileLeft());
}

// A socket is skipped without an error and leaves nothing in dest. Copying a file onto itself,
// with the same folder on both sides, also ends in noErr and leaves its content unchanged.
TEST_F(CCopyFileThreadTest, SocketsAndTheSameFolderAreLeftAlone)
{
    const std::string socketPath = Source("socket").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    // The path is copied with its terminating NUL; the size check above leaves room for it.
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socketPath;
    // Closing the descriptor leaves the socket's entry in the folder for the copy to meet.
    close(listener);
    EXPECT_EQ(Copy("socket")->mError, noErr);
    EXPECT_FALSE(std::filesystem::exists(Dest("socket")));

    WriteText(Source("file"), "x");
    CCopyFileThread onItself(mVRefNum, mSourceID, PString("file"), mVRefNum, mSourceID);
    onItself.ExecuteAction(nullptr, nullptr, nullptr);
    EXPECT_EQ(onItself.mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Source("file")), "x");
}

// Whatever holds the destination name is replaced: a locked file, a folder with content, a locked
// folder. After each, no temporary file may be left.
TEST_F(CCopyFileThreadTest, ReplacesWhatHoldsTheName)
{
    // A locked file over a locked file: the copy is locked too.
    WriteText(Source("locked"), "new");
    WriteText(Dest("locked"), "old");
    Lock(Source("locked"));
    Lock(Dest("locked"));
    EXPECT_EQ(Copy("locked")->mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Dest("locked")), "new");
    EXPECT_TRUE(UFile::IsLocked(mVRefNum, mDestID, PString("locked")));
    Lock(Dest("locked"), false);
    Lock(Source("locked"), false);

    // A file over a folder of the same name: the folder goes with its content.
    WriteText(Source("item"), "file");
    std::filesystem::create_directories(Dest("item/inner"));
    WriteText(Dest("item/inner/deep"), "old");
    EXPECT_EQ(Copy("item")->mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Dest("item")), "file");

    // ... also a locked one.
    WriteText(Source("locked folder"), "file");
    std::filesystem::create_directories(Dest("locked folder"));
    WriteText(Dest("locked folder/inner"), "old");
    Lock(Dest("locked folder"));
    EXPECT_EQ(Copy("locked folder")->mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Dest("locked folder")), "file");
    EXPECT_FALSE(TemporaryFileLeft());

    // A leftover temporary file of an interrupted run is removed first.
    WriteText(Dest(kTemporaryName), "leftover");
    WriteText(Source("after"), "after");
    EXPECT_EQ(Copy("after")->mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Dest("after")), "after");
    EXPECT_FALSE(TemporaryFileLeft());
}

// The names are 40 characters, a long Greek name and a short Chinese one. A one-level listing of
// source gives the name to pass to the action. Each file must arrive in dest under its full name,
// and dest must end with exactly three entries, so no second entry under another name was left
// beside them.
TEST_F(CCopyFileThreadTest, LongNamesArriveWhole)
{
    const std::string names[] = {std::string(40, 'n'), "Ελληνικά και πολύ μακρύ όνομα αρχείου.txt", "中文名字"};
    for (const std::string& name : names) {
        WriteText(Source(name), name);
        // The action gets the name the listing gives: the long name where that leads to
        // the item, else the catalog name.
        const std::unique_ptr<CListStructs> listing(
            CBaseCompareFolder::GetOneLevelList(nullptr, mVRefNum, mSourceID, 0, 0, 0));
        std::string listed;
        for (long i = 1; i <= listing->GetCount(); ++i) {
            // The listing's entries are CompFolderStruct records numbered from 1.
            const auto* record = reinterpret_cast<const CompFolderStruct*>(listing->GetNthStructPtr(i));
            // GetDiskName gives the name on disk, which picks out the entry; record->name is what
            // the action receives.
            if (Text(CBaseCompareFolder::GetDiskName(record)) == name)
                listed = Text(record->name);
        }
        const auto action = Copy(listed);
        EXPECT_EQ(action->mError, noErr) << name;
        EXPECT_EQ(testsupport::ReadFile(Dest(name)), name) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*this / "dest"), {}), 3);
}

// The source is 400 MB long with 4 bytes of data every 4 MB. The walker's yields cancel the copy
// part way, and it must end with kCancelledErr, a done count strictly between 0 and the full size,
// the old dest file intact and no temporary file.
TEST_F(CCopyFileThreadTest, CancelledCopyLeavesTheOldFileAndNoTemporaryFile)
{
    // Large but sparse, so that it fits the small volume.
    constexpr off_t kSize = 400LL * 1024 * 1024;
    const int fd = open(Source("large").c_str(), O_WRONLY | O_CREAT, 0644);
    for (off_t offset = 0; offset < kSize; offset += 4 * 1024 * 1024)
        ASSERT_EQ(pwrite(fd, "data", 4, offset), 4);
    // ftruncate sets the full length, so the 4 MB after the last write, at 396 MB, stay a hole.
    ftruncate(fd, kSize);
    close(fd);
    WriteText(Dest("large"), "old");
    StoppingWalker walker(3);
    const auto action = Copy("large", &walker);
    EXPECT_EQ(action->mError, CBaseFileThread::kCancelledErr);
    EXPECT_GT(action->mDoneBytes, 0u);
    EXPECT_LT(action->mDoneBytes, UInt64(kSize));
    EXPECT_EQ(testsupport::ReadFile(Dest("large")), "old");
    EXPECT_FALSE(TemporaryFileLeft());
}

// A walker that runs `once` at the first yield of the action it runs.
class OnceWalker : public CBaseThread {
public:
    explicit OnceWalker(std::function<void()> once) : mOnce(std::move(once)) {}
    // Overrides the walker's yield, which the copy calls as it runs. std::exchange empties mOnce
    // before the function is called, so the hook runs at most once and later yields do nothing.
    void YieldSelf(long) override
    {
        if (mOnce)
            std::exchange(mOnce, {})();
    }

private:
    std::function<void()> mOnce;
};

// The source is removed at the copy's first yield. The copy must end with fnfErr in the write
// class, the old dest file untouched and no temporary file.
TEST_F(CCopyFileThreadTest, SourceRemovedDuringTheCopyLeavesTheOldFileAndNoTemporaryFile)
{
    WriteText(Source("vanishing"), std::string(1000000, 'n'));
    WriteText(Dest("vanishing"), "old");
    OnceWalker walker([&] { std::filesystem::remove(Source("vanishing")); });
    const auto action = Copy("vanishing", &walker);
    EXPECT_EQ(action->mError, fnfErr);
    EXPECT_EQ(action->mErrorClass, CCopyFileThread::kWriteClass);
    EXPECT_EQ(testsupport::ReadFile(Dest("vanishing")), "old");
    EXPECT_FALSE(TemporaryFileLeft());
}

// The plain action refuses the 4 MB source at its room check with dskFulErr. RoomyCopy gets past
// that check and fails while writing, in the write class, with the old file intact and no
// temporary file.
TEST_F(CCopyFileThreadTest, FullVolumeLeavesTheOldFileAndNoTemporaryFile)
{
    WriteText(Source("large"), std::string(4000000, 'n'));
    WriteText(Dest("large"), "old");
    WriteText(Source("small"), "s");
    // Fill the volume, then give a megabyte back: the copy runs out of room midway.
    testsupport::RunProcess({"dd", "if=/dev/zero", "of=" + (*this / "filler").string(), "bs=1M"});
    ASSERT_EQ(testsupport::RunProcess({"truncate", "-s", "-1M", (*this / "filler").string()}).exitStatus, 0);

    EXPECT_EQ(Copy("large")->mError, dskFulErr) << "the room check alone";
    const auto action = Copy<RoomyCopy>("large");
    EXPECT_EQ(action->mError, dskFulErr);
    EXPECT_EQ(action->mErrorClass, CCopyFileThread::kWriteClass);
    EXPECT_EQ(testsupport::ReadFile(Dest("large")), "old");
    EXPECT_FALSE(TemporaryFileLeft());

    // An empty file needs room only for its attributes. Without it the copy arrives
    // with its data, but not with the source's times, so the next run copies it again.
    // Its source is on another volume, whose attribute blocks the copy cannot share;
    // the clusters ext4 keeps for its own metadata would otherwise take them.
    testsupport::LoopVolume other(Label("A"));
    WriteText(other / "attributes", "");
    SetAttribute(other / "attributes", "user.large", std::string(3000, 'a'));
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (other / "attributes").c_str(), times, 0), 0);
    const std::string device =
        testsupport::RunProcess({"findmnt", "-no", "SOURCE", Volume().MountPoint().string()}).output;
    // The setting is found under the name of the device that findmnt reports as the source of the
    // fixture's mount point.
    std::ofstream(std::filesystem::path("/sys/fs/ext4") / std::filesystem::path(device).stem() / "reserved_clusters")
        << "0";
    // Fills what is left in 4 KB blocks, so on the first pass no block remains for the attribute.
    testsupport::RunProcess({"dd", "if=/dev/zero", "of=" + (*this / "rest").string(), "bs=4k"});
    // The first pass runs on a full volume and must fail with fsDataTooBigErr, leaving the copy
    // without the attribute and without the source's time. Removing "rest" at the end of the pass
    // frees room, so the second pass must succeed with both.
    for (const bool room : {false, true}) {
        RoomyCopy attributes(VolumeOf(other), fsRtDirID, PString("attributes"), mVRefNum, mDestID);
        attributes.ExecuteAction(nullptr, nullptr, nullptr);
        EXPECT_EQ(attributes.mError, room ? OSErr(noErr) : OSErr(fsDataTooBigErr)) << room;
        EXPECT_EQ(Attribute(Dest("attributes"), "user.large").has_value(), room) << room;
        EXPECT_EQ(Status(Dest("attributes")).st_mtim.tv_sec == 1000000000, room) << room;
        EXPECT_FALSE(TemporaryFileLeft()) << room;
        std::filesystem::remove(*this / "rest");
    }

    // A listed size is a first guess: the file's own size decides when it does not fit.
    CCopyFileThread listed(mVRefNum, mSourceID, PString("small"), mVRefNum, mDestID, 4000);
    listed.ExecuteAction(nullptr, nullptr, nullptr);
    EXPECT_EQ(listed.mError, noErr);
    EXPECT_EQ(testsupport::ReadFile(Dest("small")), "s");
}

TEST_F(CCopyFileThreadTest, SparseFileOverTwoGigabytesStaysSparse)
{
    // 2 GB plus 8 KB, so sizes and offsets need more than 31 bits.
    constexpr off_t kSize = 0x80000000LL + 8192;
    const int fd = open(Source("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Data is written at the start, across the 2 GB boundary (0x7FFFFFFE to 0x80000002) and at the
    // very end; everything else is a hole.
    for (const off_t offset : {off_t(0), off_t(0x7FFFFFFELL), kSize - 5})
        ASSERT_EQ(pwrite(fd, "block", 5, offset), 5);
    close(fd);

    // mDoneBytes counts the whole length, holes included. The copy may use no more blocks than the
    // source, and each written run must read back at its offset.
    const auto action = Copy("sparse");
    EXPECT_EQ(action->mError, noErr);
    EXPECT_EQ(action->mDoneBytes, UInt64(kSize));
    const struct stat copy = Status(Dest("sparse"));
    EXPECT_EQ(copy.st_size, kSize);
    EXPECT_LE(copy.st_blocks, Status(Source("sparse")).st_blocks);
    const int copied = open(Dest("sparse").c_str(), O_RDONLY);
    for (const off_t offset : {off_t(0), off_t(0x7FFFFFFELL), kSize - 5}) {
        char text[6] = {};
        EXPECT_EQ(pread(copied, text, 5, offset), 5);
        EXPECT_STREQ(text, "block") << offset;
    }
    close(copied);
}

} // namespace

// The kernel copies a file only within one volume of these file systems, so a copy
// from another volume goes through the buffer: its zero blocks, written as data at the
// source, become holes, and the size is set at the end where the file ends in zeros.
TEST_F(CCopyFileThreadTest, BufferedCopyLeavesZeroBlocksOutAndKeepsTheSize)
{
    testsupport::LoopVolume other(Label("S"));
    // 300000 bytes of zeros, with 'a' over the first 5000, one 'z' at 40000 and "middle" at
    // 100000.
    std::string content(300000, '\0');
    content.replace(0, 5000, 5000, 'a');
    content.replace(100000, 6, "middle");
    content[40000] = 'z'; // one byte is enough to keep its block
    {
        // The stream is a temporary closed at the end of its statement, so the file is complete
        // before the copy reads it.
        std::ofstream(other / "holes", std::ios::binary) << content;
    }

    CCopyFileThread action(VolumeOf(other), fsRtDirID, PString("holes"), mVRefNum, mDestID);
    action.ExecuteAction(nullptr, nullptr, nullptr);
    ASSERT_EQ(action.mError, noErr);
    // mDoneBytes counts all 300000 bytes, the zeros included.
    EXPECT_EQ(action.mDoneBytes, content.size());
    EXPECT_EQ(testsupport::ReadFile(Dest("holes")), content);
    const int fd = open(Dest("holes").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Data lies only in the 4 KB blocks that hold something; the zeros at the end
    // are a hole as well.
    const struct {
        off_t from;
        off_t data;
        off_t hole;
    } kRuns[] = {{0, 0, 8192}, {8192, 36864, 40960}, {40960, 98304, 102400}};
    // With 4 KB blocks, the 'a' bytes fill blocks 0 and 1, giving data from 0 to 8192. 'z' at
    // 40000 lies in block 9, from 36864 to 40960. "middle" at 100000 lies in block 24, from 98304
    // to 102400.
    for (const auto& run : kRuns) {
        EXPECT_EQ(lseek(fd, run.from, SEEK_DATA), run.data) << run.from;
        EXPECT_EQ(lseek(fd, run.data, SEEK_HOLE), run.hole) << run.from;
    }
    // From 102400 to the end at 300000 every byte is zero, so SEEK_DATA finds no more data and
    // returns -1.
    EXPECT_EQ(lseek(fd, 102400, SEEK_DATA), -1);
    close(fd);
    // The size is still 300000 although the file ends in a hole, because the size is set at the
    // end of the copy.
    EXPECT_EQ(Status(Dest("holes")).st_size, off_t(content.size()));
}
