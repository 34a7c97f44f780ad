/*
 * Tests the fork calls of the Mac file API against real files on a test volume. The calls covered
 * are the classic FSRead/FSWrite/SetFPos/SetEOF calls and their mark, FSCopyForkRange within and
 * between volumes, forks of read-only opens, links and folders, a full volume, resource fork
 * names, private file creation, and catalog information written through an open fork. Each test
 * makes its items under `*this` with the standard library and reaches them by name in the root
 * folder fsRtDirID of mVRefNum. Results are checked through the API and also on disk with stat,
 * lstat and lgetxattr.
 */
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>

#include "platform/ExtendedAttributes.h"
#include "platform/MacDates.h"
#include "tests/platform/FilesTestSupport.h"

using namespace filestest;

namespace {

class ForkTest : public VolumeTest {
protected:
    // Expects the item to exist already. A failure is only recorded, and the spec is returned
    // either way.
    FSSpec Spec(const std::string& name)
    {
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString(name), &spec), noErr) << name;
        return spec;
    }
    // The FSSpec of an item still to be made.
    FSSpec NewSpec(const std::string& name)
    {
        FSSpec spec{};
        // For an absent item, FSMakeFSSpec returns fnfErr but still fills in the spec, and the
        // create calls then take that spec.
        EXPECT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString(name), &spec), fnfErr) << name;
        return spec;
    }
};

TEST_F(ForkTest, ClassicCallsMoveTheMarkAndReportTheEnd)
{
    std::ofstream(*this / "data") << "0123456789";
    FSSpec spec = Spec("data");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
    char buffer[16] = {};
    SInt32 count = 4;
    // Reads 4 bytes, which leaves the mark at 4.
    ASSERT_EQ(FSRead(ref, &count, buffer), noErr);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // fsFromMark moves relative to the mark, so the mark goes from 4 to 4 + 2 = 6.
    ASSERT_EQ(SetFPos(ref, fsFromMark, 2), noErr);
    count = 10;
    // Asking for 10 bytes from offset 6 of a 10-byte file gives the 4 that remain, cuts count to 4
    // and returns eofErr.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(std::string(buffer, std::size_t(count)), "6789");
    // With the mark at the end of the file, the write appends, giving 10 + 3 = 13 bytes.
    ASSERT_EQ(SetFPos(ref, fsFromLEOF, 0), noErr);
    count = 3;
    ASSERT_EQ(FSWrite(ref, &count, "abc"), noErr);
    SInt32 size = 0;
    ASSERT_EQ(GetEOF(ref, &size), noErr);
    EXPECT_EQ(size, 13);
    // Cutting the file to 5 bytes pulls the mark, which was at 13, back to the new end.
    ASSERT_EQ(SetEOF(ref, 5), noErr);
    SInt32 mark = 0;
    ASSERT_EQ(GetFPos(ref, &mark), noErr);
    EXPECT_EQ(mark, 5);
    // A negative position is refused with posErr.
    EXPECT_EQ(SetFPos(ref, fsFromStart, -1), posErr);
    ASSERT_EQ(FSClose(ref), noErr);
    // The ref is no longer valid once closed, so a second close gives rfNumErr.
    EXPECT_EQ(FSClose(ref), rfNumErr);
    // On disk, the file holds the first five bytes of its original content.
    EXPECT_EQ(testsupport::ReadFile(*this / "data"), "01234");
}

// Inside the kernel on one volume, through the platform's buffer between two: the
// data arrives whole, the holes stay holes, also one at the end, whichever way and
// however often.
TEST_F(ForkTest, CopiedRangeKeepsDataAndHolesWithinAndAcrossVolumes)
{
    // Data runs longer than the platform's buffer of 1 MB.
    constexpr off_t kSize = 4 * 1024 * 1024;
    // The extra 17 bytes end the first data run just past the 1 MB buffer, off any round boundary.
    const std::string head(1024 * 1024 + 17, 'h');
    const std::string tail(512 * 1024, 't');
    {
        std::ofstream out(*this / "sparse", std::ios::binary);
        out << head;
        // Seeking past the end before writing leaves a hole up to 3.5 MiB, and tail fills the last
        // 512 KiB.
        out.seekp(kSize - off_t(tail.size()));
        out << tail;
    }
    // This file is 2 MiB of written data with no holes.
    std::ofstream(*this / "dense", std::ios::binary) << std::string(kSize / 2, 'd');
    // Data, then nothing but a hole to the end.
    std::ofstream(*this / "hole-at-end", std::ios::binary) << head;
    // Growing the file to 4 MiB without writing leaves everything after head as a hole, including
    // its end.
    std::filesystem::resize_file(*this / "hole-at-end", kSize);
    // A second volume, of type ext4, provides the case of copying across file systems.
    testsupport::LoopVolume other(Label("C"), testsupport::LoopVolume::Kind::Ext4, 32);
    const SInt16 otherVRefNum = VolumeOf(other);
    for (const SInt16 vRefNum : {mVRefNum, otherVRefNum}) {
        // The copy goes to the root of whichever volume vRefNum names.
        const std::filesystem::path folder = vRefNum == mVRefNum ? std::filesystem::path(Volume().MountPoint()) : other.MountPoint();
        // Twice: the second time between the same file systems.
        for (const std::string name : {"sparse", "dense", "hole-at-end", "sparse"}) {
            const std::string copy = "copy-" + name;
            // Removes the copy from the previous pass, so each copy starts out as a new empty
            // file.
            std::filesystem::remove(folder / copy);
            // The copy must exist before FSpOpenDF can open it, so an empty file is made first.
            std::ofstream(folder / copy).close();
            FSSpec from = Spec(name);
            FSSpec to{};
            ASSERT_EQ(FSMakeFSSpec(vRefNum, fsRtDirID, PString(copy), &to), noErr);
            SInt16 in = 0, out = 0;
            ASSERT_EQ(FSpOpenDF(&from, fsRdPerm, &in), noErr);
            ASSERT_EQ(FSpOpenDF(&to, fsRdWrPerm, &out), noErr);
            // The size is read from the source on disk. It fits in UInt32, since no file here
            // exceeds 4 MiB.
            const auto size = std::filesystem::file_size(*this / name);
            EXPECT_EQ(FSCopyForkRange(in, out, 0, UInt32(size)), noErr) << name << " onto " << vRefNum;
            FSCloseFork(in);
            FSCloseFork(out);
            EXPECT_TRUE(testsupport::ReadFile(folder / copy) == testsupport::ReadFile(*this / name))
                << name << " onto " << vRefNum;
            struct stat original {}, copied {};
            ASSERT_EQ(stat((*this / name).c_str(), &original), 0);
            ASSERT_EQ(stat((folder / copy).c_str(), &copied), 0);
            // If the copy has no more allocated blocks than the source, the holes were not filled
            // with written zeros.
            EXPECT_LE(copied.st_blocks, original.st_blocks) << name << " onto " << vRefNum;
        }
    }
}

TEST_F(ForkTest, ReadOnlyForksAndForksOfSpecialItems)
{
    std::ofstream(*this / "data") << "x";
    std::filesystem::create_symlink("target/path", *this / "link");
    std::filesystem::create_directories(*this / "folder");
    FSSpec data = Spec("data"), link = Spec("link"), folder = Spec("folder");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&data, fsRdPerm, &ref), noErr);
    SInt32 count = 1;
    // A fork opened with fsRdPerm refuses writes with wrPermErr.
    EXPECT_EQ(FSWrite(ref, &count, "y"), wrPermErr);
    FSClose(ref);

    // A link's data fork is its target, never the target's content.
    ASSERT_EQ(FSpOpenDF(&link, fsRdPerm, &ref), noErr);
    char buffer[64] = {};
    count = sizeof buffer;
    // The link's fork holds only the 11 bytes of its target path, fewer than the 64 asked for,
    // hence eofErr.
    EXPECT_EQ(FSRead(ref, &count, buffer), eofErr);
    EXPECT_EQ(std::string(buffer, std::size_t(count)), "target/path");
    FSClose(ref);
    // A link's fork cannot be opened for writing.
    EXPECT_EQ(FSpOpenDF(&link, fsWrPerm, &ref), wrPermErr);
    // Folders have no data fork, so opening one gives notAFileErr.
    EXPECT_EQ(FSpOpenDF(&folder, fsRdPerm, &ref), notAFileErr);
}

TEST_F(ForkTest, FullVolumeIsReportedAsSuch)
{
    std::ofstream(*this / "filler");
    FSSpec spec = Spec("filler");
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsWrPerm, &ref), noErr);
    const std::string chunk(1 << 20, 'f');
    OSErr err = noErr;
    // Writes up to 64 chunks of 1 MiB each at the mark and stops at the first error, which must be
    // dskFulErr.
    for (int i = 0; i < 64 && err == noErr; ++i)
        err = FSWriteFork(ref, fsAtMark, 0, UInt32(chunk.size()), chunk.data(), nullptr);
    EXPECT_EQ(err, dskFulErr);
    FSCloseFork(ref);
}

TEST_F(ForkTest, ForkNamesSelectTheFork)
{
    std::ofstream(*this / "data") << "content";
    FSRef ref = RefOf(*this / "data");
    HFSUniStr255 resource{};
    // The resource fork is selected by the name the platform reports for it.
    ASSERT_EQ(FSGetResourceForkName(&resource), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, resource.length, resource.unicode, fsRdWrPerm, &fork), noErr);
    SInt64 size = -1;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    // A file made without one has an empty resource fork.
    EXPECT_EQ(size, 0);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 3, "rsr", nullptr), noErr);
    // Shrinks the 3 bytes just written to 2, which the catalog sizes below confirm.
    ASSERT_EQ(FSSetForkSize(fork, fsFromStart, 2), noErr);
    FSCloseFork(fork);
    const UniChar other[] = {'x'};
    // Any other fork name fails with errFSForkNotFound.
    EXPECT_EQ(FSOpenFork(&ref, 1, other, fsRdPerm, &fork), errFSForkNotFound);

    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr), noErr);
    // The data size is the 7 bytes of content, kept apart from the resource fork's 2.
    EXPECT_EQ(info.dataLogicalSize, 7u);
    EXPECT_EQ(info.rsrcLogicalSize, 2u);
}

} // namespace

// The file is its running user's alone from its creation, whatever the umask, and
// what was there under its name is never opened instead.
TEST_F(ForkTest, PrivateFileIsCreatedOpenAndNeverReplacesAnItem)
{
    // With umask 0277, a file made with mode 0666 would come out 0400. The 0600 expected below
    // shows the create call sets the mode whatever the umask.
    const mode_t previous = umask(0277);
    FSSpec spec = NewSpec("private");
    SInt16 ref = 0;
    const OSErr created = FSpCreatePrivateFile(&spec, &ref);
    // Restores the umask before the first ASSERT, so a failure cannot leave it changed for later
    // tests.
    umask(previous);
    ASSERT_EQ(created, noErr);
    UInt32 written = 0;
    ASSERT_EQ(FSWriteFork(ref, fsFromStart, 0, 4, "data", &written), noErr);
    ASSERT_EQ(FSCloseFork(ref), noErr);
    struct stat info;
    ASSERT_EQ(lstat((*this / "private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(testsupport::ReadFile(*this / "private"), "data");

    // A second create on the same name fails with dupFNErr and leaves the existing content as it
    // was.
    EXPECT_EQ(FSpCreatePrivateFile(&spec, &ref), dupFNErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "private"), "data");
}

// Written through the open file, the information is the file's own, also when its
// name has gone to another item meanwhile, and the attributes get there with or
// without the attribute calls relative to a folder.
TEST_F(ForkTest, InformationWrittenThroughTheOpenFileReachesThatFile)
{
    // The destructor turns the folder-relative calls back on when the test ends, even after a
    // failed ASSERT, so later tests run with the setting true.
    struct CallsAt {
        ~CallsAt() { ExtendedAttributes::UseCallsAt(true); }
    } restore;
    // Runs once with the attribute calls relative to a folder and once without them.
    for (const bool callsAt : {true, false}) {
        ExtendedAttributes::UseCallsAt(callsAt);
        const std::string name = callsAt ? "at" : "by-fd";
        FSSpec spec = NewSpec(name);
        SInt16 ref = 0;
        ASSERT_EQ(FSpCreatePrivateFile(&spec, &ref), noErr) << name;
        // Moves the open file away and puts a different file under its old name, so anything that
        // went by name would reach the wrong item.
        std::filesystem::rename(*this / name, *this / (name + "-moved"));
        std::ofstream(*this / name) << "in its place";

        FSCatalogInfo info{};
        // Slots 0, 1 and 2 of permissions carry the owner, group and mode, as the stat checks
        // below compare them.
        info.permissions[0] = testsupport::kNobody;
        info.permissions[1] = testsupport::kNogroup;
        info.permissions[2] = S_IFREG | 0640;
        info.extendedAttributes = {{"user.note", "kept"}};
        info.extendedAttributesRead = true;
        // The exact time carries nanoseconds, and st_mtim must come back with all nine digits of
        // 123456789.
        info.exactModificationTime = {1000000000, 123456789};
        info.contentModDate = MacDates::UTCDateTimeFromTimespec(info.exactModificationTime);
        info.exactAccessTime = info.exactModificationTime;
        info.accessDate = info.contentModDate;
        EXPECT_EQ(FSSetForkCatalogInfo(ref, kFSCatInfoPermissions, &info), noErr) << name;
        EXPECT_EQ(FSSetForkCatalogInfo(ref, kFSCatInfoContentMod | kFSCatInfoAccessDate, &info), noErr) << name;
        // What would take the file's place, or the lock, cannot go through it.
        FSCatalogInfo link = info;
        link.permissions[2] = S_IFLNK | 0777;
        EXPECT_EQ(FSSetForkCatalogInfo(ref, kFSCatInfoPermissions, &link), paramErr) << name;
        // Node flags are refused the same way.
        EXPECT_EQ(FSSetForkCatalogInfo(ref, kFSCatInfoNodeFlags, &info), paramErr) << name;
        ASSERT_EQ(FSCloseFork(ref), noErr) << name;

        struct stat moved;
        ASSERT_EQ(lstat((*this / (name + "-moved")).c_str(), &moved), 0) << name;
        // Every value set lands on the moved file, which is the one that stayed open.
        EXPECT_EQ(moved.st_uid, testsupport::kNobody) << name;
        EXPECT_EQ(moved.st_gid, testsupport::kNogroup) << name;
        EXPECT_EQ(moved.st_mode, mode_t(S_IFREG | 0640)) << name;
        EXPECT_EQ(moved.st_mtim.tv_sec, 1000000000) << name;
        EXPECT_EQ(moved.st_mtim.tv_nsec, 123456789) << name;
        char value[16] = {};
        EXPECT_EQ(lgetxattr((*this / (name + "-moved")).c_str(), "user.note", value, sizeof value), 4) << name;
        EXPECT_STREQ(value, "kept") << name;
        struct stat other;
        ASSERT_EQ(lstat((*this / name).c_str(), &other), 0) << name;
        // The file now under the old name keeps its own owner and gets no user.note attribute.
        EXPECT_EQ(other.st_uid, 0u) << name;
        EXPECT_EQ(lgetxattr((*this / name).c_str(), "user.note", value, sizeof value), -1) << name;
    }
}
