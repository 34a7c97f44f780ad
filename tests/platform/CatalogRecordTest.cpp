/*
 * Tests the platform's catalog record calls against what lstat and the extended attribute calls
 * find on disk. The calls covered are CatInfo, FSGetCatalogInfo and FSSetCatalogInfo by FSRef and
 * by FSSpec, PBSetCatInfoSync, access words, locks and resource forks. SetUp gives each test empty
 * source and clone folders. CloneLikeTheEngine copies one source item into clone through the
 * platform calls only, and ExpectSameItem then compares the two items with raw system calls. Other
 * tests change attributes, times, owners or special files directly and check how the records
 * report and store them.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/AccessWord.h"
#include "platform/MacDates.h"
#include "tests/platform/FilesTestSupport.h"

using namespace filestest;

namespace {

// Name of the temporary file that CloneLikeTheEngine creates in clone and renames away;
// ExpectSameItem checks that nothing is left under it.
const char kTemporaryName[] = "QOREVTemporaryFile1247853912Zx";

// Fixture on the scratch volume from VolumeTest, holding the directory IDs of the source and clone
// folders that every catalog call here passes alongside mVRefNum.
class CatalogRecordTest : public VolumeTest {
protected:
    // The base SetUp runs first because it supplies the volume; when it skipped the test, no
    // folders are made.
    void SetUp() override
    {
        VolumeTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories(*this / "source");
        std::filesystem::create_directories(*this / "clone");
        // Folder IDs are taken after the folders exist, so later FSMakeFSSpec and CatInfo calls
        // can address items by directory ID and name.
        mSource = FolderID(*this / "source");
        mClone = FolderID(*this / "clone");
    }

    std::filesystem::path Source(const std::string& name) const { return *this / "source" / name; }
    std::filesystem::path Clone(const std::string& name) const { return *this / "clone" / name; }

    // Copies one fork in 32 KB chunks until the read reports eofErr. Each chunk is written before
    // the error is checked, so bytes returned together with eofErr still reach the target.
    static void CopyFork(const FSSpec& from, const FSSpec& to, bool resource)
    {
        SInt16 in = 0, out = 0;
        ASSERT_EQ(resource ? FSpOpenRF(&from, fsRdPerm, &in) : FSpOpenDF(&from, fsRdPerm, &in), noErr);
        ASSERT_EQ(resource ? FSpOpenRF(&to, fsWrPerm, &out) : FSpOpenDF(&to, fsWrPerm, &out), noErr);
        char buffer[32768];
        for (;;) {
            UInt32 read = 0;
            const OSErr err = FSReadFork(in, fsAtMark, 0, sizeof buffer, buffer, &read);
            UInt32 written = 0;
            ASSERT_EQ(FSWriteFork(out, fsAtMark, 0, read, buffer, &written), noErr);
            if (err == eofErr)
                break;
            ASSERT_EQ(err, noErr);
        }
        FSCloseFork(in);
        FSCloseFork(out);
    }

    // Copies the item the way the copy engine does: both forks into a temporary
    // file, the final name, the classic record, owner and access, the full record,
    // the lock.
    void CloneLikeTheEngine(const std::string& name)
    {
        // The classic record is read first; its fork lengths decide which forks are copied, and
        // the same record is later written back to the clone.
        CInfoPBRec classic{};
        ASSERT_EQ(CatInfo(mVRefNum, mSource, name, &classic), noErr);
        FSSpec source{}, temporary{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString(name), &source), noErr);
        // FSMakeFSSpec must answer fnfErr here, which both proves the temporary name is free and
        // still fills in the spec used by FSpCreate.
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, mClone, PString(kTemporaryName), &temporary), fnfErr);
        ASSERT_EQ(FSpCreate(&temporary, 0, 0, 0), noErr);
        // An empty fork is not opened at all, so items with no data or no resource fork are cloned
        // without a fork copy.
        if (classic.hFileInfo.ioFlLgLen)
            CopyFork(source, temporary, false);
        if (classic.hFileInfo.ioFlRLgLen)
            CopyFork(source, temporary, true);

        FSRef sourceRef{};
        ASSERT_EQ(FSpMakeFSRef(&source, &sourceRef), noErr);
        FSCatalogInfo full{};
        // The full record and the access word are taken from the source before anything is renamed
        // or changed on the clone side.
        ASSERT_EQ(FSGetCatalogInfo(&sourceRef, 0x307E1, &full, nullptr, nullptr, nullptr), noErr);
        HParamBlockRec access{};
        PString sourceName(name);
        access.accessParam.ioVRefNum = mVRefNum;
        access.accessParam.ioDirID = mSource;
        access.accessParam.ioNamePtr = sourceName;
        ASSERT_EQ(PBHGetDirAccessSync(&access), noErr);

        // The copy gets its final name before any record is set, so the catalog calls below
        // address the clone by the real name.
        ASSERT_EQ(FSpRename(&temporary, PString(name)), noErr);
        PString cloneName(name);
        // The source record is reused unchanged except for its target, now the clone folder and
        // the clone's name.
        classic.hFileInfo.ioVRefNum = mVRefNum;
        classic.hFileInfo.ioDirID = mClone;
        classic.hFileInfo.ioNamePtr = cloneName;
        ASSERT_EQ(PBSetCatInfoSync(&classic), noErr);
        access.accessParam.ioDirID = mClone;
        access.accessParam.ioNamePtr = cloneName;
        // Owner and access are set before the full record, so anything the full record writes is
        // applied after the owner has changed.
        ASSERT_EQ(PBHSetDirAccessSync(&access), noErr);
        FSSpec clone{};
        FSRef cloneRef{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, mClone, PString(name), &clone), noErr);
        ASSERT_EQ(FSpMakeFSRef(&clone, &cloneRef), noErr);
        ASSERT_EQ(FSSetCatalogInfo(&cloneRef, 0x7E1, &full), noErr);
        // The lock goes last because a locked item refuses renames and writes, as the locked file
        // test shows, which would stop the earlier steps.
        if (classic.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) {
            ASSERT_EQ(FSpSetFLock(&clone), noErr);
        }
    }

    // Lists an item's extended attributes with their values, without following links, sorted so
    // two items can be compared whatever order the listing gives. If the listing fails, size is
    // negative and the result is empty; a failed value read is stored as an empty string.
    std::vector<std::pair<std::string, std::string>> Attributes(const std::filesystem::path& path)
    {
        std::vector<std::pair<std::string, std::string>> result;
        char names[4096];
        const ssize_t size = llistxattr(path.c_str(), names, sizeof names);
        // The listing is a run of NUL-terminated names, so each step moves past one name and its
        // terminator.
        for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
            char value[4096];
            const ssize_t length = lgetxattr(path.c_str(), names + at, value, sizeof value);
            result.emplace_back(names + at, std::string(value, std::size_t(std::max<ssize_t>(length, 0))));
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // Asserts that a clone matches its source. It compares type and mode bits, owner and group,
    // device number, size, and modification time to the nanosecond. It also compares the link
    // target or the contents, and every extended attribute, and checks that the temporary file is
    // gone.
    void ExpectSameItem(const std::string& name)
    {
        struct stat source, clone;
        ASSERT_EQ(lstat(Source(name).c_str(), &source), 0);
        ASSERT_EQ(lstat(Clone(name).c_str(), &clone), 0);
        EXPECT_EQ(clone.st_mode, source.st_mode) << name;
        EXPECT_EQ(clone.st_uid, source.st_uid) << name;
        EXPECT_EQ(clone.st_gid, source.st_gid) << name;
        EXPECT_EQ(clone.st_rdev, source.st_rdev) << name;
        EXPECT_EQ(clone.st_size, source.st_size) << name;
        EXPECT_EQ(clone.st_mtim.tv_sec, source.st_mtim.tv_sec) << name;
        EXPECT_EQ(clone.st_mtim.tv_nsec, source.st_mtim.tv_nsec) << name;
        if (S_ISLNK(source.st_mode)) {
            EXPECT_EQ(std::filesystem::read_symlink(Clone(name)), std::filesystem::read_symlink(Source(name)));
        }
        if (S_ISREG(source.st_mode)) {
            EXPECT_EQ(testsupport::ReadFile(Clone(name)), testsupport::ReadFile(Source(name)));
        }
        EXPECT_EQ(Attributes(Clone(name)), Attributes(Source(name))) << name;
        EXPECT_FALSE(std::filesystem::exists(Clone(kTemporaryName)));
    }

    static void SetTimes(const std::filesystem::path& path, long nanoseconds)
    {
        // For utimensat the first entry is the access time and the second the modification time.
        // So SetTimes(path, 250000000) leaves the modification time at 1500000000 s and 250000001
        // ns, one nanosecond above the value given.
        const timespec times[2] = {{1600000000, nanoseconds}, {1500000000, nanoseconds + 1}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    SInt32 mSource = 0;
    SInt32 mClone = 0;
};

// Attributes are listed once per state of an item; a change made behind the
// platform's back, at once after a read, and one made through it are seen all the same.
TEST_F(CatalogRecordTest, AttributeChangesAreSeenAtOnce)
{
    // Each case first reads the new file untouched, then changes it and reads again. The second
    // read must show the change even though the first read has already listed the file's
    // attributes.
    const char kFinderInfo[] = "user.com.apple.FinderInfo";
    // Eight bytes of type and creator followed by 24 zero bytes, for 32 bytes in all.
    const std::string finderInfo = std::string("TEXTttxt") + std::string(24, '\0');
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> change;
        bool hasFinderInfo;
        std::size_t others;
        UInt64 resourceSize;
    } kCases[] = {
        {"Finder information set", [&](const std::filesystem::path& file) {
             ASSERT_EQ(lsetxattr(file.c_str(), kFinderInfo, finderInfo.data(), finderInfo.size(), 0), 0);
         }, true, 0, 0},
        {"another attribute set", [](const std::filesystem::path& file) {
             ASSERT_EQ(lsetxattr(file.c_str(), "user.note", "n", 1, 0), 0);
         }, false, 1, 0},
        {"resource fork set", [](const std::filesystem::path& file) {
             ASSERT_EQ(lsetxattr(file.c_str(), "user.com.apple.ResourceFork", "fork", 4, 0), 0);
         }, false, 0, 4},
        {"resource fork written through the platform", [&](const std::filesystem::path& file) {
             FSSpec spec{};
             ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString(file.filename().string()), &spec), noErr);
             SInt16 fork = 0;
             ASSERT_EQ(FSpOpenRF(&spec, fsWrPerm, &fork), noErr);
             UInt32 written = 0;
             EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 3, "res", &written), noErr);
             EXPECT_EQ(FSCloseFork(fork), noErr);
         }, false, 0, 3},
    };
    for (const auto& item : kCases) {
        const std::string name = std::string("file ") + item.what;
        std::ofstream(Source(name)) << "data";
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString(name), &spec), noErr) << item.what;
        for (const bool changed : {false, true}) {
            if (changed)
                item.change(Source(name));
            FSCatalogInfo info{};
            ASSERT_EQ(FSGetCatalogInfo(&spec, kFSCatInfoFinderInfo | kFSCatInfoPermissions | kFSCatInfoRsrcSizes, &info,
                                       nullptr),
                      noErr)
                << item.what;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.finderInfo), 8),
                      changed && item.hasFinderInfo ? "TEXTttxt" : std::string(8, '\0'))
                << item.what;
            // The Finder information and resource fork attributes are not counted among the other
            // attributes: those cases expect none, and only the user.note case expects one.
            EXPECT_EQ(info.extendedAttributes.size(), changed ? item.others : 0u) << item.what;
            EXPECT_EQ(info.rsrcLogicalSize, changed ? item.resourceSize : 0u) << item.what;
        }
    }
}

TEST_F(CatalogRecordTest, FileWithBothForksAndFinderInformationClonesExactly)
{
    // The data fork is 100000 bytes, so CopyFork needs several 32 KB chunks to copy it.
    std::ofstream(Source("document")) << std::string(100000, 'd');
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString("document"), &spec), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsWrPerm, &fork), noErr);
    const std::string resource(1500, 'r');
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, UInt32(resource.size()), resource.data(), nullptr), noErr);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "document", &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 100000);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 1500);
    pb.hFileInfo.ioFlFndrInfo.fdType = MakeOSType("TEXT");
    pb.hFileInfo.ioFlFndrInfo.fdCreator = MakeOSType("ttxt");
    pb.hFileInfo.ioFlFndrInfo.fdFlags = kIsInvisible;
    // The check below reads h as 34, the second value given here.
    pb.hFileInfo.ioFlFndrInfo.fdLocation = Point{12, 34};
    PString name("document");
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioDirID = mSource;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    // Times are set after PBSetCatInfoSync, so the nanosecond modification time checked by
    // ExpectSameItem is the one stored last.
    SetTimes(Source("document"), 123456789);

    CloneLikeTheEngine("document");
    ExpectSameItem("document");
    // The clone's classic record must give back the Finder fields that the source stored, beyond
    // what ExpectSameItem compares on disk.
    ASSERT_EQ(CatInfo(mVRefNum, mClone, "document", &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, MakeOSType("TEXT"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, MakeOSType("ttxt"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags, kIsInvisible);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdLocation.h, 34);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 1500);
}

TEST_F(CatalogRecordTest, SpecialFilesSurviveTheCloneAsTheyAre)
{
    // A symlink, a link with a 250-character name, a FIFO, a character and a block device; the
    // FIFO also gets a different owner.
    std::filesystem::create_symlink("../somewhere/else", Source("link"));
    const std::string longLink(250, 'l');
    std::filesystem::create_symlink("target", Source(longLink));
    ASSERT_EQ(mkfifo(Source("fifo").c_str(), 0640), 0);
    ASSERT_EQ(mknod(Source("device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    ASSERT_EQ(mknod(Source("block").c_str(), S_IFBLK | 0660, makedev(7, 200)), 0);
    ASSERT_EQ(lchown(Source("fifo").c_str(), 1234, 4321), 0);
    // The loop leaves out the long-named link, whose times stay as made.
    for (const char* name : {"link", "fifo", "device", "block"})
        SetTimes(Source(name), 987654321);

    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "link", &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, MakeOSType("slnk"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, MakeOSType("rhap"));
    // A link reports the length of its target as its data length: 17 bytes for ../somewhere/else.
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, SInt32(std::string("../somewhere/else").size()));

    for (const std::string& name : {std::string("link"), std::string("fifo"), std::string("device"),
                                    std::string("block"), longLink}) {
        SCOPED_TRACE(name);
        CloneLikeTheEngine(name);
        ExpectSameItem(name);
    }
}

// Makes a real socket by binding one and closing it, which leaves the socket file in source.
TEST_F(CatalogRecordTest, SocketsAreListedButNeverCreated)
{
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Source("socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(listener);

    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "socket", &pb), noErr);
    EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 0);
    FSRef socketRef = RefOf(Source("socket"));
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&socketRef, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr), noErr);
    // The third permissions word carries the socket's file type bits as well as its mode.
    EXPECT_EQ(info.permissions[2] & S_IFMT, 0xC000u);

    std::ofstream(Clone("socket"));
    FSRef cloneRef = RefOf(Clone("socket"));
    // Setting permissions that name a socket type on a plain file is refused with paramErr, and
    // the file stays a regular file.
    EXPECT_EQ(FSSetCatalogInfo(&cloneRef, kFSCatInfoPermissions, &info), paramErr);
    EXPECT_TRUE(std::filesystem::is_regular_file(Clone("socket")));
}

// On Linux a change of owner clears set-id bits and file capabilities. Equality after the clone
// shows the setuid mode, the capability, the access ACL and the user attribute all reach the clone
// after its owner was set.
TEST_F(CatalogRecordTest, CapabilitiesAndAclSurviveAChangeOfOwner)
{
    std::ofstream(Source("ping")) << "program";
    ASSERT_EQ(lchown(Source("ping").c_str(), 1234, 1234), 0);
    ASSERT_EQ(chmod(Source("ping").c_str(), 04755), 0);
    // cap_net_raw+ep, revision 2.
    const unsigned char capability[20] = {0x01, 0, 0, 0x02, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(lsetxattr(Source("ping").c_str(), "security.capability", capability, sizeof capability, 0), 0);
    // user::rwx, user 4242 r-x, group::r-x, mask r-x, other r-x
    const unsigned char acl[] = {2, 0, 0, 0,                      //
                                 1, 0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 2, 0, 5, 0, 0x92, 0x10, 0, 0,       //
                                 4, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 0x10, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF, //
                                 0x20, 0, 5, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(lsetxattr(Source("ping").c_str(), "system.posix_acl_access", acl, sizeof acl, 0), 0);
    ASSERT_EQ(lsetxattr(Source("ping").c_str(), "user.note", "kept", 4, 0), 0);
    CloneLikeTheEngine("ping");
    ExpectSameItem("ping");
}

// The clone starts out owned by the nobody user, and the copy runs as that user, so it cannot give
// the clone the source's owner.
TEST_F(CatalogRecordTest, SetUidNeverGoesToAnItemWhoseOwnerCouldNotBeSet)
{
    std::ofstream(Source("program")) << "program";
    ASSERT_EQ(lchown(Source("program").c_str(), 1234, 1234), 0);
    ASSERT_EQ(chmod(Source("program").c_str(), 06755), 0);
    // The clone folder is opened to all users so the process running as nobody can work in it.
    ASSERT_EQ(chmod((*this / "clone").c_str(), 0777), 0);
    std::ofstream(Clone("program")) << "program";
    ASSERT_EQ(lchown(Clone("program").c_str(), testsupport::kNobody, testsupport::kNogroup), 0);

    const auto result = testsupport::RunProcess(
        testsupport::AsNobody({FILES_PROBE, "copy-record", Source("program").string(), Clone("program").string()}));
    // The probe prints the error code it got, which must be permErr.
    EXPECT_EQ(result.output, std::to_string(permErr) + "\n");
    struct stat info;
    ASSERT_EQ(lstat(Clone("program").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, testsupport::kNobody);
    // The source mode 06755 arrives as 0755: the permission bits are written, the setuid and
    // setgid bits are not.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // The times are still written.
    struct stat source;
    ASSERT_EQ(lstat(Source("program").c_str(), &source), 0);
    EXPECT_EQ(info.st_mtim.tv_nsec, source.st_mtim.tv_nsec);
}

TEST_F(CatalogRecordTest, VolumeWithoutOwnersTakesWhatItCanAndRefusesResourceForks)
{
    // Skips on kernels with no vfat, as the loop volume cannot be made there.
    if (!testsupport::LoopVolume::Supported(testsupport::LoopVolume::Kind::Vfat))
        GTEST_SKIP() << "this kernel has no vfat";
    testsupport::LoopVolume fat(Label("F"), testsupport::LoopVolume::Kind::Vfat, 8);
    const SInt16 vRefNum = VolumeOf(fat);
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(vRefNum, fsRtDirID, PString("file"), &spec), fnfErr);
    ASSERT_EQ(FSpCreate(&spec, MakeOSType("ttxt"), MakeOSType("TEXT"), 0), noErr);

    std::ofstream(Source("owned")) << "x";
    ASSERT_EQ(lchown(Source("owned").c_str(), 1234, 1234), 0);
    FSRef source = RefOf(Source("owned")), target = RefOf(fat / "file");
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&source, 0x7E1, &info, nullptr, nullptr, nullptr), noErr);
    // The source is owned by user 1234, which the FAT volume cannot store, yet setting the record
    // still succeeds.
    EXPECT_EQ(FSSetCatalogInfo(&target, 0x7E1, &info), noErr);
    struct stat status;
    ASSERT_EQ(lstat((fat / "file").c_str(), &status), 0);
    EXPECT_NEAR(double(status.st_mtim.tv_sec), double(info.exactModificationTime.tv_sec), 2.0); // FAT keeps 2 s

    SInt16 fork = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsWrPerm, &fork), noErr);
    // Opening the resource fork succeeds, but the first write to it is refused with extFSErr.
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 4, "rsrc", nullptr), extFSErr);
    FSCloseFork(fork);
}

// Names of more attributes than the first read of the list holds are read in full.
TEST_F(CatalogRecordTest, EveryExtendedAttributeIsReadHoweverManyThereAre)
{
    std::ofstream(Source("many")) << "x";
    std::vector<std::pair<std::string, std::string>> written;
    // The names alone fill 2270 bytes with their terminators: 35 characters of prefix plus one or
    // two digits, plus a NUL, summed over 60 names.
    for (int i = 0; i < 60; ++i) {
        written.emplace_back("user.an-attribute-with-a-long-name-" + std::to_string(i), std::to_string(i));
        ASSERT_EQ(lsetxattr(Source("many").c_str(), written.back().first.c_str(), written.back().second.data(),
                            written.back().second.size(), 0),
                  0);
    }
    FSRef ref = RefOf(Source("many"));
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr), noErr);
    // extendedAttributesRead shows the list was actually read, so an empty list could not pass as
    // a match.
    ASSERT_TRUE(info.extendedAttributesRead);
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& attribute : info.extendedAttributes)
        read.emplace_back(attribute.name, attribute.value);
    std::sort(read.begin(), read.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(read, written);
}

TEST_F(CatalogRecordTest, RecordByFSSpecIsTheRecordByFSRef)
{
    // A long name stands for its short catalog form, which the FSSpec carries.
    for (const std::string name : {"plain", "a name longer than any catalog name"}) {
        std::ofstream(Source(name)) << "data";
        ASSERT_EQ(lsetxattr(Source(name).c_str(), "user.com.apple.ResourceFork", "rsrc", 4, 0), 0);
        ASSERT_EQ(lsetxattr(Source(name).c_str(), "user.note", "kept", 4, 0), 0);
        FSRef ref = RefOf(Source(name));
        FSSpec spec{};
        // The FSSpec for the item is obtained from the FSRef, so both lookups below address the
        // same item.
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr) << name;
        FSCatalogInfo byRef{};
        FSCatalogInfo bySpec{};
        HFSUniStr255 refName{};
        HFSUniStr255 specName{};
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &byRef, &refName, nullptr, nullptr), noErr) << name;
        ASSERT_EQ(FSGetCatalogInfo(&spec, kFSCatInfoGettableInfo, &bySpec, &specName), noErr) << name;
        EXPECT_EQ(bySpec.nodeID, byRef.nodeID) << name;
        // Both sizes are 4 because the data written is "data" and the resource fork attribute
        // holds "rsrc".
        EXPECT_EQ(bySpec.dataLogicalSize, 4u) << name;
        EXPECT_EQ(bySpec.rsrcLogicalSize, 4u) << name;
        EXPECT_EQ(bySpec.permissions[2], byRef.permissions[2]) << name;
        EXPECT_EQ(bySpec.extendedAttributes, byRef.extendedAttributes) << name;
        // The name returned through the FSSpec is the item's full name, even for the long one.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(specName.unicode), specName.length),
                  std::u16string(name.begin(), name.end()));

        bySpec.permissions[2] = S_IFREG | 0600;
        bySpec.exactModificationTime = {1200000000, 123456789};
        // contentModDate is set from the same exact time, so the two describe one moment when
        // written by spec.
        bySpec.contentModDate = MacDates::UTCDateTimeFromTimespec(bySpec.exactModificationTime);
        ASSERT_EQ(FSSetCatalogInfo(&spec, kFSCatInfoPermissions | kFSCatInfoContentMod, &bySpec), noErr) << name;
        struct stat status;
        ASSERT_EQ(lstat(Source(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
        // The write by FSSpec reaches the file: the mode becomes 0600 and the nanoseconds are
        // kept.
        EXPECT_EQ(status.st_mtim.tv_nsec, 123456789) << name;
    }
    FSSpec missing{mVRefNum, mSource, {}};
    // Eight bytes copy the Pascal string "missing": one length byte and seven characters.
    std::memcpy(missing.name, PString("missing").bytes, 8);
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&missing, kFSCatInfoNone, &info, nullptr), fnfErr);
    EXPECT_EQ(FSSetCatalogInfo(&missing, kFSCatInfoContentMod, &info), fnfErr);
    // A null spec and a null record are both refused with paramErr rather than looked up.
    EXPECT_EQ(FSGetCatalogInfo(static_cast<const FSSpec*>(nullptr), kFSCatInfoNone, &info, nullptr), paramErr);
    EXPECT_EQ(FSSetCatalogInfo(&missing, kFSCatInfoContentMod, nullptr), paramErr);
}

// A record built from zero carries no extended attributes. Setting only its permissions must
// change the mode and leave the file's user.note in place.
TEST_F(CatalogRecordTest, RecordMadeFromScratchLeavesExtendedAttributesAlone)
{
    std::ofstream(Source("kept")) << "x";
    ASSERT_EQ(lsetxattr(Source("kept").c_str(), "user.note", "kept", 4, 0), 0);
    FSRef ref = RefOf(Source("kept"));
    FSCatalogInfo info{};
    info.permissions[0] = 0;
    info.permissions[1] = 0;
    info.permissions[2] = S_IFREG | 0600;
    ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoPermissions, &info), noErr);
    EXPECT_EQ(Attributes(Source("kept")), (std::vector<std::pair<std::string, std::string>>{{"user.note", "kept"}}));
    struct stat status;
    ASSERT_EQ(lstat(Source("kept").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// All 512 permission modes are set and read back through the access word while the file keeps
// setuid and setgid. The low 24 bits of the word read back must equal the word set, and the
// special bits must stay on.
TEST_F(CatalogRecordTest, AccessWordRoundTripsEveryModeAndKeepsSpecialBits)
{
    std::ofstream(Source("file")) << "x";
    ASSERT_EQ(chmod(Source("file").c_str(), 06000), 0);
    PString name("file");
    // The mode loop goes from 0 to 0777, so every permission combination is tried once.
    for (mode_t mode = 0; mode <= 0777; ++mode) {
        HParamBlockRec pb{};
        pb.accessParam.ioVRefNum = mVRefNum;
        pb.accessParam.ioDirID = mSource;
        pb.accessParam.ioNamePtr = name;
        ASSERT_EQ(PBHGetDirAccessSync(&pb), noErr);
        pb.accessParam.ioACAccess = SInt32(AccessWord::FromMode(mode));
        ASSERT_EQ(PBHSetDirAccessSync(&pb), noErr);
        struct stat info;
        ASSERT_EQ(lstat(Source("file").c_str(), &info), 0);
        ASSERT_EQ(info.st_mode & 07777, 06000 | mode) << std::oct << mode;
        ASSERT_EQ(PBHGetDirAccessSync(&pb), noErr);
        ASSERT_EQ(UInt32(pb.accessParam.ioACAccess) & 0xFFFFFF, AccessWord::FromMode(mode)) << std::oct << mode;
    }
}

TEST_F(CatalogRecordTest, LockedFileCannotBeChangedUntilUnlocked)
{
    std::ofstream(Source("locked")) << "x";
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString("locked"), &spec), noErr);
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "locked", &pb), noErr);
    EXPECT_TRUE(pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask);
    // While the lock is on, deleting, renaming and opening for write all fail; after unlocking,
    // delete succeeds.
    EXPECT_EQ(FSpDelete(&spec), fLckdErr);
    EXPECT_EQ(FSpRename(&spec, PString("other")), fLckdErr);
    SInt16 fork = 0;
    EXPECT_NE(FSpOpenDF(&spec, fsWrPerm, &fork), noErr);
    ASSERT_EQ(FSpRstFLock(&spec), noErr);
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "locked", &pb), noErr);
    EXPECT_FALSE(pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask);
    EXPECT_EQ(FSpDelete(&spec), noErr);
}

TEST_F(CatalogRecordTest, ResourceForkBeyondWhatTheVolumeHoldsIsRefusedClearly)
{
    std::ofstream(Source("big")) << "x";
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, mSource, PString("big"), &spec), noErr);
    SInt16 fork = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsWrPerm, &fork), noErr);
    const std::string small(100, 's');
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, UInt32(small.size()), small.data(), nullptr), noErr);
    const std::string huge(200000, 'h');
    UInt32 written = 0;
    // The oversized write is refused whole: nothing is reported written and the fork keeps its
    // earlier 100 bytes.
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, UInt32(huge.size()), huge.data(), &written), fsDataTooBigErr);
    EXPECT_EQ(written, 0u);
    SInt64 size = 0;
    ASSERT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 100);
    ASSERT_EQ(FSCloseFork(fork), noErr);
    // The item still has exactly one attribute.
    EXPECT_EQ(Attributes(Source("big")).size(), 1u);
}

// A time zone away from UTC for one test, so local time shows.
class TimeZone {
public:
    // Saves any current TZ so the destructor can put it back, or remove TZ if none was set; tzset
    // after each change makes localtime read the new zone.
    explicit TimeZone(const char* zone)
    {
        if (const char* old = getenv("TZ"))
            mOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (mOld)
            setenv("TZ", mOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> mOld;
};

TEST_F(CatalogRecordTest, DatesAreMacSecondsInLocalTimeAndKeepTheirNanoseconds)
{
    TimeZone zone("America/New_York");
    std::ofstream(Source("dated")) << "x";
    SetTimes(Source("dated"), 250000000);
    const time_t modified = 1500000000;
    struct tm local;
    localtime_r(&modified, &local);
    // The classic date adds the zone's offset from UTC, which is asserted to be non-zero so local
    // and UTC seconds differ.
    const UInt32 macSeconds = UInt32(modified + 2082844800 + local.tm_gmtoff);
    ASSERT_NE(local.tm_gmtoff, 0);

    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "dated", &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlMdDat, macSeconds);
    // A backup date of zero is expected from a file that has never been given one.
    EXPECT_EQ(pb.hFileInfo.ioFlBkDat, 0u);
    FSRef ref = RefOf(Source("dated"));
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr), noErr);
    // The contentModDate seconds use the same offset without the zone, so it stays in UTC.
    EXPECT_EQ(info.contentModDate.lowSeconds, UInt32(modified + 2082844800));
    EXPECT_EQ(info.contentModDate.fraction, 0x4000); // a quarter second and 1 ns

    // A classic date of the same second keeps the nanoseconds; another second is set as given.
    PString name("dated");
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioDirID = mSource;
    // The record is written back unchanged, so the classic date names the same second and the
    // 250000001 ns from SetTimes must survive.
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    struct stat status;
    ASSERT_EQ(lstat(Source("dated").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_nsec, 250000001);
    // One minute later is another second, so the time is set as given with zero nanoseconds.
    pb.hFileInfo.ioFlMdDat = macSeconds + 60;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    ASSERT_EQ(lstat(Source("dated").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, modified + 60);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);

    // The status change time comes with every record, to the nanosecond.
    FSCatalogInfo plain{};
    // Even with kFSCatInfoNone the record carries the status change time, matching lstat's st_ctim
    // exactly.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, &plain, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(plain.exactStatusChangeTime.tv_sec, status.st_ctim.tv_sec);
    EXPECT_EQ(plain.exactStatusChangeTime.tv_nsec, status.st_ctim.tv_nsec);
}

TEST_F(CatalogRecordTest, ImpliedFinderInformation)
{
    // A dot name and an executable file that starts like an ELF program are left with no stored
    // Finder information of their own.
    std::ofstream(Source(".profile")) << "x";
    std::ofstream(Source("program")) << "\x7F" "ELF\x02\x01\x01";
    std::filesystem::permissions(Source("program"), std::filesystem::perms::owner_all);
    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, mSource, ".profile", &pb), noErr);
    // The leading dot alone makes the file report as invisible.
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible, kIsInvisible);
    ASSERT_EQ(CatInfo(mVRefNum, mSource, "program", &pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, MakeOSType("APPL"));
    // Written back unchanged, it stores nothing.
    PString name("program");
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioDirID = mSource;
    ASSERT_EQ(PBSetCatInfoSync(&pb), noErr);
    // Writing back the implied APPL type and flags unchanged adds no attribute to the file.
    EXPECT_TRUE(Attributes(Source("program")).empty());
}

} // namespace
