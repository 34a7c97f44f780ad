/*
 * Tests the catalog layer that maps folder IDs and names onto a Linux file system, driving it
 * through the classic calls and changing the disk directly with std::filesystem and POSIX calls in
 * between. Each test builds files in the fixture's volume, reads or changes them through the
 * catalog calls, then checks both the returned records and what is really on disk. Several tests
 * open a StCatalogPass before taking IDs, so the folders read during the pass are held and
 * followed when moved; the same steps without a pass show lookups that are not held. Loop volumes
 * and bind mounts cover unmounting and mount points.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/Catalog.h"
#include "platform/ExtendedAttributes.h"
#include "tests/platform/FilesTestSupport.h"

using namespace filestest;
using testsupport::LoopVolume;

namespace {

// Fixture adding shorthand for making files and taking folder IDs inside the test volume.
class CatalogTest : public VolumeTest {
protected:
    // Writes `content` in binary mode, truncating any existing file, so calling it again on an
    // existing name replaces what it held.
    void Touch(const std::string& relative, const std::string& content = "")
    {
        std::ofstream(*this / relative, std::ios::binary) << content;
    }

    // The ID that the folder at `relative` has through an indexed read of its parent.
    SInt32 DirID(const std::string& relative) { return FolderID(*this / relative); }
};

// IDs must be stable: the same folder read twice gives one ID, and renaming a parent through the
// platform leaves both its ID and its child's unchanged.
TEST_F(CatalogTest, FolderIDsStayAcrossCallsAndRenames)
{
    std::filesystem::create_directories(*this / "a/b");
    const SInt32 a = DirID("a");
    const SInt32 b = DirID("a/b");
    EXPECT_GE(a, 16);
    EXPECT_NE(a, b);
    EXPECT_EQ(DirID("a"), a);

    FSSpec spec{};
    // The rename goes through the platform, so the catalog sees it happen; the moves behind our
    // back are tested separately below.
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("a"), &spec), noErr);
    ASSERT_EQ(FSpRename(&spec, PString("renamed")), noErr);
    EXPECT_EQ(DirID("renamed"), a);
    EXPECT_EQ(DirID("renamed/b"), b);

    CInfoPBRec pb{};
    // An empty name with a folder ID reads that folder's own record, whose parent ID must be the
    // renamed parent's.
    ASSERT_EQ(CatInfo(mVRefNum, b, "", &pb), noErr);
    EXPECT_EQ(pb.dirInfo.ioDrParID, a);
    EXPECT_TRUE(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask);
}

// Without a pass the catalog does not follow a folder moved on disk: the old ID must fail rather
// than resolve to the new folder made under the same path.
TEST_F(CatalogTest, FolderMovedBehindOurBackIsNotFoundRatherThanConfused)
{
    std::filesystem::create_directories(*this / "old");
    Touch("old/inside");
    const SInt32 id = DirID("old");
    std::filesystem::rename(*this / "old", *this / "elsewhere");
    // Recreating the same path and file is what could confuse a lookup that goes by path alone.
    std::filesystem::create_directories(*this / "old");
    Touch("old/inside");

    CInfoPBRec pb{};
    EXPECT_EQ(CatInfo(mVRefNum, id, "inside", &pb), dirNFErr);
    // Index 1 would find "inside" if the ID were taken for the new folder, so dirNFErr proves it
    // was not.
    EXPECT_EQ(IndexedInfo(mVRefNum, id, 1, &pb, nullptr), dirNFErr);
    // Seen again where it is now, the folder keeps its ID.
    EXPECT_EQ(DirID("elsewhere"), id);
    // The folder made in the old place is new to the catalog and so gets an ID of its own.
    EXPECT_NE(DirID("old"), id);
}

// During a pass a folder is held open: moved behind its back, it is followed, and
// what is made in its old place is never taken for it.
TEST_F(CatalogTest, PassFollowsAFolderMovedBehindItsBackNeverTheOneInItsPlace)
{
    // Each case does one kind of call through the held ID and names what the moved folder must
    // hold afterwards, checking both that the call reached it and that the new folder was left
    // alone.
    const struct {
        const char* name;
        std::function<OSErr(SInt16, SInt32)> call;
        const char* movedHolds; // what the moved folder then holds, "" for nothing
    } kCases[] = {
        {"read", [](SInt16 vRefNum, SInt32 id) {
             CInfoPBRec pb{};
             const OSErr err = CatInfo(vRefNum, id, "inside", &pb);
             // "first" is 5 bytes long while the replacement file holds "in its place", 12 bytes,
             // so a length of 5 shows the read reached the moved folder; any other length is
             // turned into ioErr.
             return err ? err : pb.hFileInfo.ioFlLgLen == 5 ? OSErr(noErr) : OSErr(ioErr);
         }, "inside"},
        {"renamed", [](SInt16 vRefNum, SInt32 id) {
             // FSSpec names are length-prefixed: the byte 6 followed by the six letters, 7 bytes
             // in all.
             FSSpec spec{vRefNum, id, {}};
             std::memcpy(spec.name, "\x06inside", 7);
             return FSpRename(&spec, PString("renamed"));
         }, "renamed"},
        {"deleted", [](SInt16 vRefNum, SInt32 id) {
             FSSpec spec{vRefNum, id, {}};
             std::memcpy(spec.name, "\x06inside", 7);
             return FSpDelete(&spec);
         }, ""},
        {"created", [](SInt16 vRefNum, SInt32 id) {
             FSSpec spec{vRefNum, id, {}};
             // Length byte 3 and three letters, 4 bytes copied.
             std::memcpy(spec.name, "\x03new", 4);
             return FSpCreate(&spec, 0, 0, 0);
         }, "inside new"},
    };
    for (const auto& item : kCases) {
        const std::string folder = std::string("f-") + item.name;
        const std::string moved = std::string("moved-") + item.name;
        std::filesystem::create_directories(*this / folder);
        Touch(folder + "/inside", "first");
        // The pass must exist before the ID is taken and the first read is made, so the folder is
        // held by the time it is moved.
        StCatalogPass pass;
        const SInt32 id = DirID(folder);
        CInfoPBRec pb{};
        // This first read inside the pass is what makes the catalog hold the folder; without it
        // nothing ties the ID to the original folder.
        ASSERT_EQ(CatInfo(mVRefNum, id, "inside", &pb), noErr) << item.name;
        std::filesystem::rename(*this / folder, *this / moved);
        std::filesystem::create_directories(*this / folder);
        Touch(folder + "/inside", "in its place");

        EXPECT_EQ(item.call(mVRefNum, id), noErr) << item.name;
        std::string holds;
        // Putting the entries in a std::set sorts them, so the "created" case reads "inside new"
        // in a fixed order whatever order the directory yields.
        for (const auto& entry : std::set<std::filesystem::path>(std::filesystem::directory_iterator(*this / moved), {}))
            holds += (holds.empty() ? "" : " ") + entry.filename().string();
        EXPECT_EQ(holds, item.movedHolds) << item.name;
        // Whatever the call did, the folder made in the old place must still hold exactly its one
        // file, with the content written there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*this / folder), {}), 1) << item.name;
        std::ifstream in(*this / folder / "inside");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "in its place") << item.name;
    }
}

// An item's attributes reached through a held folder are that folder's item's, by the
// calls relative to the folder and, as on a kernel without them, through its path.
TEST_F(CatalogTest, PassReadsAndWritesAttributesInTheFolderItFollows)
{
    // Its destructor puts the default mode back even when an ASSERT leaves the test early, so
    // later tests do not run with the by-path mode.
    struct CallsAt {
        ~CallsAt() { ExtendedAttributes::UseCallsAt(true); }
    } restore;
    // Reads an attribute without following links, answering "absent" when lgetxattr fails; values
    // longer than 64 bytes would fail too.
    const auto attribute = [](const std::filesystem::path& path, const char* name) {
        char value[64];
        const ssize_t length = lgetxattr(path.c_str(), name, value, sizeof value);
        return length < 0 ? std::string("absent") : std::string(value, std::size_t(length));
    };
    // The same steps run once with the calls relative to the held folder and once by path, the way
    // a kernel without those calls would be served.
    for (const bool callsAt : {true, false}) {
        ExtendedAttributes::UseCallsAt(callsAt);
        const std::string folder = callsAt ? "at" : "by-path";
        const std::string moved = "moved-" + folder;
        std::filesystem::create_directories(*this / folder);
        Touch(folder + "/inside");
        // Sets the attribute before the pass starts, so reading it later through the moved folder
        // shows which file was reached.
        ASSERT_EQ(lsetxattr((*this / folder / "inside").c_str(), "user.kept", "old", 3, 0), 0);
        StCatalogPass pass;
        const SInt32 id = DirID(folder);
        FSSpec spec{mVRefNum, id, {}};
        std::memcpy(spec.name, "\x06inside", 7);
        FSCatalogInfo info{};
        // As in the test above, this first read inside the pass makes the folder held before it is
        // moved.
        ASSERT_EQ(FSGetCatalogInfo(&spec, kFSCatInfoFinderInfo | kFSCatInfoPermissions, &info, nullptr), noErr) << folder;
        std::filesystem::rename(*this / folder, *this / moved);
        std::filesystem::create_directories(*this / folder);
        Touch(folder + "/inside");

        ASSERT_EQ(FSGetCatalogInfo(&spec, kFSCatInfoFinderInfo | kFSCatInfoPermissions, &info, nullptr), noErr) << folder;
        // The attribute comes back as "old" only if the read followed the moved folder, since the
        // new "inside" has no attributes.
        EXPECT_EQ(info.extendedAttributes, (std::vector<ExtendedAttribute>{{"user.kept", "old"}})) << folder;
        std::memcpy(info.finderInfo, "TEXTttxt", 8);
        info.extendedAttributes = {{"user.kept", "new"}};
        ASSERT_EQ(FSSetCatalogInfo(&spec, kFSCatInfoFinderInfo | kFSCatInfoPermissions, &info), noErr) << folder;
        // Both the plain attribute and the Finder information must land on the moved file, checked
        // directly on disk.
        EXPECT_EQ(attribute(*this / moved / "inside", "user.kept"), "new") << folder;
        EXPECT_EQ(attribute(*this / moved / "inside", ExtendedAttributes::kFinderInfo).substr(0, 8), "TEXTttxt") << folder;
        // A list size of 0 means the file in the old place got no attribute of any kind.
        EXPECT_EQ(llistxattr((*this / folder / "inside").c_str(), nullptr, 0), 0) << folder;
    }
}

// Removing a held folder leaves its ID resolving to nothing, and the new folder made under the old
// path must gain nothing from calls through the old ID.
TEST_F(CatalogTest, FolderRemovedBehindThePassIsNotFoundAndNothingIsMadeElsewhere)
{
    std::filesystem::create_directories(*this / "gone");
    Touch("gone/inside");
    StCatalogPass pass;
    const SInt32 id = DirID("gone");
    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, id, "inside", &pb), noErr);
    std::filesystem::remove_all(*this / "gone");
    std::filesystem::create_directories(*this / "gone");

    // A name inside the gone folder reads as a missing file, while the folder itself reads as a
    // missing folder.
    EXPECT_EQ(CatInfo(mVRefNum, id, "inside", &pb), fnfErr);
    EXPECT_EQ(CatInfo(mVRefNum, id, "", &pb), dirNFErr);
    FSSpec spec{mVRefNum, id, {}};
    std::memcpy(spec.name, "\x03new", 4);
    // Creation must fail rather than place the file in the new "gone".
    EXPECT_NE(FSpCreate(&spec, 0, 0, 0), noErr);
    EXPECT_TRUE(std::filesystem::is_empty(*this / "gone"));
}

// Held folders keep their volume busy only while the pass lasts, and never keep the
// platform from unmounting it; nor does the listing a name with "#" was found in, which
// stays cached after the pass with the short forms of the folder's long names.
TEST_F(CatalogTest, PassLetsItsVolumesBeUnmounted)
{
    // Runs four times: each name once with the volume unmounted by the platform inside the pass
    // and once by the system after the pass.
    for (const bool unmountDuringPass : {false, true})
    for (const std::string name : {"file", "file#1"}) {
        SCOPED_TRACE(name);
        // Separate labels keep the two modes on distinct volumes.
        LoopVolume other(Label(unmountDuringPass ? "D" : "A"));
        std::filesystem::create_directories(other / "folder");
        std::ofstream(other / "folder" / name) << "x";
        // A 40-character name is longer than the classic names allow, so the folder's listing
        // includes short forms of long names.
        std::ofstream(other / "folder" / std::string(40, 'n')) << "x";
        const SInt16 vRefNum = VolumeOf(other);
        {
            StCatalogPass pass;
            CInfoPBRec pb{};
            // Looking up a name inside the folder during the pass makes that folder held, which
            // would keep the volume busy.
            ASSERT_EQ(CatInfo(vRefNum, FolderID(other / "folder"), name, &pb), noErr);
            if (unmountDuringPass) {
                EXPECT_EQ(PBUnmountVol(vRefNum), noErr);
            }
        }
        if (!unmountDuringPass) {
            // umount2 with no flags fails with EBUSY while anything still holds the mount, so
            // success shows the ended pass and the cached listing released it.
            EXPECT_EQ(umount2(other.MountPoint().c_str(), 0), 0) << strerror(errno);
        }
    }
}

// Lookups trust the volume list until the folder's own check fails; a volume
// unmounted behind our back must then be reported gone, not as a missing folder.
TEST_F(CatalogTest, VolumeUnmountedBehindOurBackIsGone)
{
    // The system unmounts the volume directly, so the catalog's volume list still names it when
    // the lookups are made.
    LoopVolume other(Label("U"));
    std::filesystem::create_directories(other / "folder");
    std::ofstream(other / "folder/file") << "x";
    const SInt16 vRefNum = VolumeOf(other);
    const SInt32 folderID = FolderID(other / "folder");
    CInfoPBRec pb{};
    // A successful lookup first, so the folder is known to the catalog before the volume goes.
    ASSERT_EQ(CatInfo(vRefNum, folderID, "file", &pb), noErr);
    const std::filesystem::path mountPoint = other.MountPoint();
    ASSERT_EQ(umount2(mountPoint.c_str(), 0), 0);

    const struct {
        SInt32 dirID;
        std::string name;
    } kCases[] = {{folderID, "file"}, {folderID, ""}, {fsRtDirID, "folder"}, {fsRtDirID, ""}};
    for (const auto& item : kCases)
        EXPECT_EQ(CatInfo(vRefNum, item.dirID, item.name, &pb), nsvErr) << item.dirID << " " << item.name;
    HParamBlockRec volume{};
    volume.volumeParam.ioVRefNum = vRefNum;
    // The volume information call must also see the volume as gone.
    EXPECT_EQ(PBHGetVInfoSync(&volume), nsvErr);
}

// A folder's ID must not be matched by inode number alone, since a removed directory's inode can
// be handed to a new one.
TEST_F(CatalogTest, NewFolderOnAReusedInodeIsNotTheGoneOne)
{
    std::filesystem::create_directories(*this / "gone");
    const SInt32 id = DirID("gone");
    struct stat old;
    ASSERT_EQ(lstat((*this / "gone").c_str(), &old), 0);
    std::filesystem::remove(*this / "gone");
    std::string reuser;
    // Makes up to 50 directories hoping one receives the freed inode; whether one does depends on
    // the file system.
    for (int i = 0; i < 50 && reuser.empty(); ++i) {
        const std::string name = "new" + std::to_string(i);
        std::filesystem::create_directories(*this / name);
        struct stat info;
        ASSERT_EQ(lstat((*this / name).c_str(), &info), 0);
        if (info.st_ino == old.st_ino)
            reuser = name;
    }
    // Without inode reuse the case cannot be set up, so the test is skipped rather than passed.
    if (reuser.empty())
        GTEST_SKIP() << "the file system gave no inode back";
    // Putting the reusing folder under the old name gives it the same path and inode as the gone
    // one, so only a further check can tell them apart.
    std::filesystem::rename(*this / reuser, *this / "gone");
    CInfoPBRec pb{};
    // Asked both before and after the new folder gets its own ID, so neither order lets the old ID
    // resolve to it.
    EXPECT_EQ(CatInfo(mVRefNum, id, "", &pb), dirNFErr);
    EXPECT_NE(DirID("gone"), id);
    EXPECT_EQ(CatInfo(mVRefNum, id, "", &pb), dirNFErr);
}

// A loop that deletes the entry at an index then reads that index again must see each entry once,
// none skipped or repeated, as the listing shrinks beneath it.
TEST_F(CatalogTest, IndexedLoopThatDeletesAsItGoesVisitsEveryEntryOnce)
{
    std::filesystem::create_directories(*this / "many");
    std::set<std::string> created;
    // 300 entries, every tenth (0, 10, ... 290) a folder, so 30 folders and 270 files.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "item" + std::to_string(i);
        created.insert(name);
        if (i % 10 == 0)
            std::filesystem::create_directories(*this / "many" / name);
        else
            Touch("many/" + name);
    }
    const SInt32 folder = DirID("many");
    std::multiset<std::string> visited;
    // Visit 1 at index 1 is deleted, visit 2 reads index 1 again and is deleted, visit 3 is kept
    // and the index moves to 2; this continues until a read fails past the end.
    for (SInt16 index = 1;;) {
        CInfoPBRec pb{};
        std::string name;
        if (IndexedInfo(mVRefNum, folder, index, &pb, &name) != noErr)
            break;
        visited.insert(name);
        // Every third entry is kept, the loop then moves on; the others go and the same index is read again.
        if (visited.size() % 3 == 0) {
            ++index;
            continue;
        }
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(mVRefNum, folder, PString(name), &spec), noErr) << name;
        ASSERT_EQ(FSpDelete(&spec), noErr) << name;
    }
    // A multiset would show duplicates, so this equality proves every name was visited exactly
    // once.
    EXPECT_EQ(visited, std::multiset<std::string>(created.begin(), created.end()));
    // One entry in three was kept: 300 / 3 = 100 remain on disk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*this / "many"), {}), 100);
}

// A pass takes a folder's listing as it is when a loop over it begins.
TEST_F(CatalogTest, ListingFollowsChangesMadeBehindOurBack)
{
    // The same steps run outside a pass and inside one, showing both give the same result.
    for (const bool inPass : {false, true}) {
        const std::string f = inPass ? "in-pass" : "outside";
        std::filesystem::create_directories(*this / f);
        Touch(f + "/b");
        Touch(f + "/c");
        // std::optional lets the pass be started only in the second run while its lifetime still
        // covers the whole iteration.
        std::optional<StCatalogPass> pass;
        if (inPass)
            pass.emplace();
        const SInt32 folder = DirID(f);
        CInfoPBRec pb{};
        std::string name;
        ASSERT_EQ(IndexedInfo(mVRefNum, folder, 1, &pb, &name), noErr) << f;
        EXPECT_EQ(name, "b") << f;
        // "a" sorts before "b", so a refreshed listing must move "b" from index 1 to 2.
        Touch(f + "/a");
        // Reading index 1 again begins a new loop, which takes the listing afresh with "a"
        // included.
        ASSERT_EQ(IndexedInfo(mVRefNum, folder, 1, &pb, &name), noErr) << f;
        EXPECT_EQ(name, "a") << f;
        ASSERT_EQ(IndexedInfo(mVRefNum, folder, 2, &pb, &name), noErr) << f;
        EXPECT_EQ(name, "b") << f;
        // Gone within a loop, an entry is not reported.
        std::filesystem::remove(*this / f / "c");
        // Index 3 would be "c" in the listing taken at the start of this loop, but since "c" is
        // gone the read must report fnfErr.
        EXPECT_EQ(IndexedInfo(mVRefNum, folder, 3, &pb, &name), fnfErr) << f << ": " << name;
    }
}

// A folder's count is kept between reads: it must follow changes made through the
// platform and behind our back alike.
TEST_F(CatalogTest, FolderCountFollowsEveryChange)
{
    // Starts with two files, so the first expected count is 2.
    std::filesystem::create_directories(*this / "f");
    Touch("f/one");
    Touch("f/two");
    const SInt32 folder = DirID("f");
    // Makes an FSSpec, accepting any result except nsvErr, since the spec is also wanted for names
    // that do not exist yet.
    const auto spec = [&](SInt32 dirID, const std::string& name) {
        FSSpec result{};
        EXPECT_NE(FSMakeFSSpec(mVRefNum, dirID, PString(name), &result), nsvErr);
        return result;
    };
    // Each step changes the folder and gives the count expected afterwards: 2, 3, 2, 3, 3, 2, 3,
    // 2, 2.
    const struct {
        const char* what;
        std::function<void()> change;
        UInt16 count;
    } kSteps[] = {
        {"as created", [] {}, 2},
        {"created through the platform", [&] { FSSpec s = spec(folder, "three"); FSpCreate(&s, 0, 0, 0); }, 3},
        {"removed behind our back", [&] { std::filesystem::remove(*this / "f/one"); }, 2},
        {"created behind our back", [&] { Touch("f/four"); }, 3},
        {"renamed through the platform", [&] { FSSpec s = spec(folder, "two"); FSpRename(&s, PString("deux")); }, 3},
        {"deleted through the platform", [&] { FSSpec s = spec(folder, "deux"); FSpDelete(&s); }, 2},
        {"folder made through the platform", [&] { DirCreate(mVRefNum, folder, PString("sub"), nullptr); }, 3},
        {"moved out through the platform",
         [&] {
             FSSpec item = spec(folder, "three");
             FSSpec root = spec(fsRtDirID, "");
             FSpCatMove(&item, &root);
         },
         2},
        {"renamed behind our back", [&] { std::filesystem::rename(*this / "f/four", *this / "f/vier"); }, 2},
    };
    for (const auto& step : kSteps) {
        step.change();
        CInfoPBRec pb{};
        // Reads the folder's record through its parent each time, so any stale count kept between
        // reads would show.
        ASSERT_EQ(CatInfo(mVRefNum, fsRtDirID, "f", &pb), noErr) << step.what;
        EXPECT_EQ(pb.dirInfo.ioDrNmFls, step.count) << step.what;
        // The disk's own count must agree, proving each step really happened.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*this / "f"), {}), step.count) << step.what;
    }
}

// A folder that is the mount point of another file system is shown as an empty folder, and nothing
// done through it reaches the mounted volume.
TEST_F(CatalogTest, MountPointInsideVolumeListsAsEmptyFolder)
{
    std::filesystem::create_directories(*this / "outer");
    LoopVolume inner(Label("I"));
    std::filesystem::create_directories(*this / "outer/mnt");
    // A bind mount puts the inner volume's contents at "outer/mnt" while the catalog's volume
    // stays the outer one.
    ASSERT_EQ(mount(inner.MountPoint().c_str(), (*this / "outer/mnt").c_str(), nullptr, MS_BIND, nullptr), 0);
    // Written after the mount, so the file is visible through the mount point on disk but must
    // stay hidden from the catalog.
    std::ofstream(inner / "hidden") << "x";

    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, DirID("outer"), "mnt", &pb), noErr);
    EXPECT_TRUE(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask);
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 0);
    // Listing the mount point through its own ID finds no first entry.
    EXPECT_EQ(IndexedInfo(mVRefNum, pb.dirInfo.ioDrDirID, 1, &pb, nullptr), fnfErr);
    EXPECT_EQ(CatInfo(mVRefNum, DirID("outer"), "mnt", &pb), noErr);
    const SInt32 mountPoint = pb.dirInfo.ioDrDirID;
    EXPECT_EQ(CatInfo(mVRefNum, mountPoint, "hidden", &pb), fnfErr);
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpec(mVRefNum, mountPoint, PString("new"), &spec), fnfErr);
    // FSMakeFSSpec gave fnfErr and still filled in the spec, yet creating through it must fail.
    EXPECT_NE(FSpCreate(&spec, 0, 0, 0), noErr);
    EXPECT_NE(DirCreate(mVRefNum, mountPoint, PString("folder"), nullptr), noErr);
    // Checks the inner volume directly, so a file or folder that slipped through would be caught.
    EXPECT_FALSE(std::filesystem::exists(inner / "new"));
    EXPECT_FALSE(std::filesystem::exists(inner / "folder"));
    struct stat before;
    ASSERT_EQ(stat(inner.MountPoint().c_str(), &before), 0);
    HParamBlockRec access{};
    PString name("mnt");
    access.accessParam.ioVRefNum = mVRefNum;
    access.accessParam.ioDirID = DirID("outer");
    access.accessParam.ioNamePtr = name;
    // Reads the folder's access first so the set call below sends back the same fields with only
    // ioACAccess changed.
    ASSERT_EQ(PBHGetDirAccessSync(&access), noErr);
    access.accessParam.ioACAccess = 0;
    // Changing access on the mount point is refused, and the stat before and after shows its mode
    // on disk is unchanged.
    EXPECT_EQ(PBHSetDirAccessSync(&access), permErr);
    struct stat after;
    ASSERT_EQ(stat(inner.MountPoint().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // MNT_DETACH unmounts lazily, so the bind mount goes even if something still uses it.
    umount2((*this / "outer/mnt").c_str(), MNT_DETACH);
}

// The volume's root has the fixed ID fsRtDirID under the parent fsRtParID, with the volume label
// as its name, and can be looked up from either side.
TEST_F(CatalogTest, VolumeRootIsFolderTwoUnderParentOne)
{
    FSSpec spec{};
    // A null name with the root ID gives the root itself, named by the label.
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, nullptr, &spec), noErr);
    EXPECT_EQ(spec.parID, fsRtParID);
    EXPECT_EQ(Text(spec.name), Label());
    FSSpec again{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtParID, PString(Label()), &again), noErr);
    EXPECT_EQ(again.parID, fsRtParID);
    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, fsRtParID, Label(), &pb), noErr);
    EXPECT_EQ(pb.dirInfo.ioDrDirID, fsRtDirID);
}

TEST_F(CatalogTest, MissingItemGivesFSSpecToCreateItBy)
{
    FSSpec spec{};
    // fnfErr still fills in the spec, which then serves to create the item.
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("new file"), &spec), fnfErr);
    EXPECT_EQ(Text(spec.name), "new file");
    ASSERT_EQ(FSpCreate(&spec, MakeOSType("Vrno"), MakeOSType("TEXT"), 0), noErr);
    FSSpec tooLong{};
    // 64 characters are longer than a name can be, so bdNamErr comes before any lookup result.
    EXPECT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString(std::string(64, 'n')), &tooLong), bdNamErr);
    EXPECT_TRUE(std::filesystem::is_regular_file(*this / "new file"));
    // A second create on the same spec must fail rather than replace the file.
    EXPECT_EQ(FSpCreate(&spec, 0, 0, 0), dupFNErr);

    CInfoPBRec pb{};
    ASSERT_EQ(CatInfo(mVRefNum, fsRtDirID, "new file", &pb), noErr);
    // The type and creator given at creation come back in the Finder information.
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, MakeOSType("TEXT"));
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, MakeOSType("Vrno"));
}

// What an unchanged pair is told by comes with the classic record, a folder's too.
TEST_F(CatalogTest, ClassicRecordGivesOwnerModeAndStatusChangeTime)
{
    struct Case {
        const char* name;
        bool folder;
        mode_t mode;
    };
    // The modes carry extra bits (setuid on the file, sticky on the folder) as well as plain
    // permissions, to show the whole mode is passed on.
    for (const Case& c : {Case{"file", false, 04640}, Case{"folder", true, 01750}}) {
        SCOPED_TRACE(c.name);
        const auto path = *this / c.name;
        if (c.folder)
            std::filesystem::create_directory(path);
        else
            Touch(c.name, "data");
        // chown and chmod come before lstat so the recorded status-change time is the latest one.
        ASSERT_EQ(chown(path.c_str(), 1000, 1001), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);

        CInfoPBRec pb{};
        Str255 name{};
        // Copies the length byte and characters into a writable Str255, since the call takes
        // ioNamePtr as a buffer.
        std::memcpy(name, PString(c.name), std::strlen(c.name) + 1);
        pb.hFileInfo.ioVRefNum = mVRefNum;
        pb.hFileInfo.ioDirID = fsRtDirID;
        pb.hFileInfo.ioNamePtr = name;
        ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
        EXPECT_EQ(pb.hFileInfo.ioFlOwner, 1000u);
        EXPECT_EQ(pb.hFileInfo.ioFlGroup, 1001u);
        // ioFlMode carries the whole st_mode, file-type bits included, not just the permission
        // bits.
        EXPECT_EQ(pb.hFileInfo.ioFlMode, UInt32(info.st_mode));
        EXPECT_EQ(pb.hFileInfo.ioFlStatusChanged.tv_sec, info.st_ctim.tv_sec);
        EXPECT_EQ(pb.hFileInfo.ioFlStatusChanged.tv_nsec, info.st_ctim.tv_nsec);
    }
}

TEST_F(CatalogTest, HardLinkGivesAFileAnotherNameThatItsRecordCounts)
{
    Touch("file", "shared");
    std::filesystem::create_directories(*this / "folder");
    FSSpec file{}, link{}, folder{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("file"), &file), noErr);
    // FSMakeFSSpec gives fnfErr for the link's name but fills in the spec used to create it.
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, DirID("folder"), PString("link"), &link), fnfErr);
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("folder"), &folder), noErr);
    ASSERT_EQ(FSpMakeHardLink(&file, &link), noErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "folder/link"), "shared");

    CInfoPBRec pb{};
    // The folder was listed before under no name, so a noErr here shows its listing picked up the
    // link made through the platform.
    ASSERT_EQ(IndexedInfo(mVRefNum, DirID("folder"), 1, &pb, nullptr), noErr) << "the listing knows the new name";
    // The record read through the link counts both names.
    EXPECT_EQ(pb.hFileInfo.ioFlLinkCount, 2u);
    struct stat info {};
    ASSERT_EQ(stat((*this / "file").c_str(), &info), 0);
    // The file number is the inode number in full, while ioDirID holds only its low 32 bits, hence
    // the casts.
    EXPECT_EQ(pb.hFileInfo.ioFlFileNumber, UInt64(info.st_ino));
    EXPECT_EQ(UInt32(pb.hFileInfo.ioDirID), UInt32(info.st_ino));

    // A name that exists, a folder, and another volume are refused; nothing changes.
    EXPECT_EQ(FSpMakeHardLink(&file, &link), dupFNErr);
    FSSpec folderLink{mVRefNum, fsRtDirID, {}};
    // "folder link" is 11 characters, so 12 bytes with the length byte.
    std::memcpy(folderLink.name, PString("folder link"), 12);
    EXPECT_EQ(FSpMakeHardLink(&folder, &folderLink), notAFileErr);
    // Same name on another volume, which links cannot cross.
    folderLink.vRefNum = kStartupVolumeRefNum;
    EXPECT_EQ(FSpMakeHardLink(&file, &folderLink), badMovErr);
    // After all three refusals the count is still 2, so none of them made a link.
    EXPECT_EQ(std::filesystem::hard_link_count(*this / "file"), 2u);
}

// Renaming or moving onto a taken name must fail and leave both items as they were; once the name
// is free the same move succeeds.
TEST_F(CatalogTest, RenameAndMoveNeverReplaceAnotherItem)
{
    Touch("one", "1");
    Touch("two", "2");
    std::filesystem::create_directories(*this / "folder");
    Touch("folder/one", "inner");
    FSSpec one{}, folder{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("one"), &one), noErr);
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("folder"), &folder), noErr);
    EXPECT_EQ(FSpRename(&one, PString("two")), dupFNErr);
    EXPECT_EQ(FSpCatMove(&one, &folder), dupFNErr);
    // The contents on disk prove the holders of the taken names were not overwritten.
    EXPECT_EQ(testsupport::ReadFile(*this / "two"), "2");
    EXPECT_EQ(testsupport::ReadFile(*this / "folder/one"), "inner");

    std::filesystem::remove(*this / "folder/one");
    ASSERT_EQ(FSpCatMove(&one, &folder), noErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "folder/one"), "1");
    FSSpec moved{};
    EXPECT_EQ(FSMakeFSSpec(mVRefNum, DirID("folder"), PString("one"), &moved), noErr);
}

TEST_F(CatalogTest, UnicodeCallsCreateRenameMoveAndDelete)
{
    // Reinterprets the UTF-16 text as UniChar pointers, the form the Unicode calls take.
    const auto unicode = [](const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); };
    FSRef root = RefOf(Volume().MountPoint());
    const std::u16string folderName = u"Fotos 2024/\u65E5\u672C";
    FSRef folder{};
    UInt32 folderID = 0;
    // The name holds a "/", which cannot appear in a Linux name.
    ASSERT_EQ(FSCreateDirectoryUnicode(&root, folderName.size(), unicode(folderName), 0, nullptr, &folder, nullptr, &folderID),
              noErr);
    // On disk the "/" is stored as ":", and the rest of the name as UTF-8.
    EXPECT_TRUE(std::filesystem::is_directory(*this / "Fotos 2024:\xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ(SInt32(folderID), DirID("Fotos 2024:\xE6\x97\xA5\xE6\x9C\xAC"));

    const std::u16string fileName = u"a file whose name is longer than thirty-one";
    FSRef file{};
    ASSERT_EQ(FSCreateFileUnicode(&root, fileName.size(), unicode(fileName), 0, nullptr, &file, nullptr), noErr);
    Touch("taken");
    const std::u16string taken = u"taken";
    FSRef renamed{};
    // A rename onto an existing name fails with dupFNErr and leaves the file in place, so the next
    // rename still uses the same FSRef.
    EXPECT_EQ(FSRenameUnicode(&file, taken.size(), unicode(taken), kTextEncodingUnknown, &renamed), dupFNErr);
    const std::u16string newName = u"renamed \u00E9t\u00E9";
    ASSERT_EQ(FSRenameUnicode(&file, newName.size(), unicode(newName), kTextEncodingUnknown, &renamed), noErr);
    EXPECT_TRUE(std::filesystem::exists(*this / "renamed \xC3\xA9t\xC3\xA9"));

    FSRef moved{};
    // The returned ref names the folder as the new parent by the ID given at creation.
    ASSERT_EQ(FSMoveObject(&renamed, &folder, &moved), noErr);
    EXPECT_EQ(moved.parID, SInt32(folderID));
    // The folder still holds the moved file, so deletion is refused; deleting the file first lets
    // the folder go.
    EXPECT_EQ(FSDeleteObject(&folder), fBsyErr);
    ASSERT_EQ(FSDeleteObject(&moved), noErr);
    ASSERT_EQ(FSDeleteObject(&folder), noErr);
    EXPECT_FALSE(std::filesystem::exists(*this / "Fotos 2024:\xE6\x97\xA5\xE6\x9C\xAC"));
    CInfoPBRec pb{};
    // Once deleted, the folder's ID no longer resolves.
    EXPECT_EQ(CatInfo(mVRefNum, SInt32(folderID), "", &pb), dirNFErr);
}

TEST_F(CatalogTest, DeletingNonEmptyFolderIsRefused)
{
    std::filesystem::create_directories(*this / "full");
    Touch("full/x");
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("full"), &spec), noErr);
    EXPECT_EQ(FSpDelete(&spec), fBsyErr);
    EXPECT_TRUE(std::filesystem::exists(*this / "full/x"));
}

// Permissions passed at creation are applied as given, not filtered by the umask, while creation
// without them follows the umask.
TEST_F(CatalogTest, ItemsMadeWithPermissionsArePrivateWhateverTheUmask)
{
    const auto unicode = [](const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); };
    FSRef root = RefOf(Volume().MountPoint());
    FSCatalogInfo info{};
    info.permissions[0] = geteuid();
    info.permissions[1] = getegid();
    // A umask of 0777 would remove every bit, so it shows the given permissions are set exactly.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0777)}) {
        // The umask is process-wide, so the previous one is kept and restored.
        const mode_t previous = umask(mask);
        const std::string suffix = std::to_string(mask);
        const std::u16string file(u"file" + std::u16string(suffix.begin(), suffix.end()));
        const std::u16string folder(u"folder" + std::u16string(suffix.begin(), suffix.end()));
        const std::u16string shared(u"shared" + std::u16string(suffix.begin(), suffix.end()));
        info.permissions[2] = 0600;
        const OSErr fileErr = FSCreateFileUnicode(&root, file.size(), unicode(file), kFSCatInfoPermissions, &info,
                                                  nullptr, nullptr);
        info.permissions[2] = 0700;
        const OSErr folderErr = FSCreateDirectoryUnicode(&root, folder.size(), unicode(folder), kFSCatInfoPermissions,
                                                         &info, nullptr, nullptr, nullptr);
        // Without permissions the umask decides, as for FSpCreate.
        const OSErr sharedErr = FSCreateFileUnicode(&root, shared.size(), unicode(shared), 0, nullptr, nullptr, nullptr);
        // Restored before any ASSERT, which would leave the test early with the changed umask.
        umask(previous);
        ASSERT_EQ(fileErr, noErr) << mask;
        ASSERT_EQ(folderErr, noErr) << mask;
        ASSERT_EQ(sharedErr, noErr) << mask;
        struct stat status {};
        ASSERT_EQ(stat((*this / ("file" + suffix)).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << mask;
        EXPECT_EQ(status.st_uid, geteuid()) << mask;
        ASSERT_EQ(stat((*this / ("folder" + suffix)).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << mask;
        ASSERT_EQ(stat((*this / ("shared" + suffix)).c_str(), &status), 0);
        // Files made without permissions take 0666 less the umask; with mask 022 that is 0644,
        // with 0777 it is 0.
        EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask) << mask;
    }
}

TEST_F(CatalogTest, ReplacingRenameFillsTheNameInOneStepAndKeepsTheCatalogRight)
{
    // Kinds of item; Link is a symbolic link and None makes nothing.
    enum class Kind { None, File, Link, Folder };
    struct Case {
        const char* name;
        Kind item;
        Kind holder;
        // Whether the two items swap places instead of the holder being replaced, which the cases
        // expect whenever either side is a folder.
        bool exchanged;
    };
    const Case cases[] = {
        {"file onto a free name", Kind::File, Kind::None, false},
        {"file over a file", Kind::File, Kind::File, false},
        {"file over a link", Kind::File, Kind::Link, false},
        {"file over a folder", Kind::File, Kind::Folder, true},
        {"folder over a file", Kind::Folder, Kind::File, true},
        {"folder over a folder", Kind::Folder, Kind::Folder, true},
    };
    const auto make = [&](Kind kind, const std::string& relative, const std::string& content) {
        if (kind == Kind::File) {
            Touch(relative, content);
        } else if (kind == Kind::Link) {
            // For a link, `content` is the link's target, not data written to a file.
            std::filesystem::create_symlink(content, *this / relative);
        } else if (kind == Kind::Folder) {
            std::filesystem::create_directories(*this / relative);
            Touch(relative + "/inside", content);
        }
    };
    // Reads the file, or for a folder the file made inside it, so every kind can be compared by
    // content.
    const auto content = [&](const std::string& relative) {
        const std::filesystem::path path = *this / relative;
        return testsupport::ReadFile(std::filesystem::is_directory(path) ? path / "inside" : path);
    };
    for (const Case& c : cases) {
        // Each case works in its own folder, so nothing from an earlier case is in the way.
        const std::string folder = std::string("case ") + c.name;
        std::filesystem::create_directories(*this / folder);
        make(c.item, folder + "/new", "new");
        make(c.holder, folder + "/name", "old");
        const SInt32 parentID = DirID(folder);
        // IDs are taken only for folders, with 0 meaning there is none to check.
        const SInt32 newID = c.item == Kind::Folder ? DirID(folder + "/new") : 0;
        const SInt32 oldID = c.holder == Kind::Folder ? DirID(folder + "/name") : 0;
        std::string listed;
        CInfoPBRec pb{};
        // Reading the listing before the rename makes the catalog know it, so the loop at the end
        // shows the listing followed the change.
        ASSERT_EQ(IndexedInfo(mVRefNum, parentID, 1, &pb, &listed), noErr) << c.name;

        FSRef item = RefOf(*this / folder / "new");
        const std::u16string name = u"name";
        FSRef placed{}, replaced{};
        ASSERT_EQ(FSRenameUnicodeReplacing(&item, name.size(), reinterpret_cast<const UniChar*>(name.data()), &placed,
                                           &replaced),
                  noErr)
            << c.name;
        // Whichever way the rename went, "name" must now hold the new item.
        EXPECT_EQ(content(folder + "/name"), "new") << c.name;
        EXPECT_EQ(std::string(placed.name, placed.nameLength), "name") << c.name;
        // A replaced ref is filled in only when the items were exchanged.
        EXPECT_EQ(replaced.vRefNum != 0, c.exchanged) << c.name;
        EXPECT_EQ(std::filesystem::exists(*this / folder / "new"), c.exchanged) << c.name;
        if (c.exchanged) {
            EXPECT_EQ(std::string(replaced.name, replaced.nameLength), "new") << c.name;
            EXPECT_EQ(content(folder + "/new"), c.holder == Kind::Link ? "" : "old") << c.name;
        }
        // The folders keep their IDs under their new names, and the listing follows.
        if (newID != 0) {
            // Reads the folder's record by its ID; if the lookup fails the 0 makes the check fail
            // rather than comparing a stale parent.
            EXPECT_EQ(CatInfo(mVRefNum, newID, "", &pb) == noErr ? pb.dirInfo.ioDrParID : 0, parentID) << c.name;
            EXPECT_EQ(DirID(folder + "/name"), newID) << c.name;
        }
        if (oldID != 0) {
            // The folder that held the name is reached by its old ID under its new name.
            EXPECT_EQ(CatInfo(mVRefNum, oldID, "inside", &pb), noErr) << c.name;
        }
        std::set<std::string> names;
        // Walks the listing until a read fails, gathering every name it holds after the rename.
        for (SInt16 index = 1; IndexedInfo(mVRefNum, parentID, index, &pb, &listed) == noErr; ++index)
            names.insert(listed);
        const std::set<std::string> expected =
            c.exchanged ? std::set<std::string>{"name", "new"} : std::set<std::string>{"name"};
        EXPECT_EQ(names, expected) << c.name;
    }
}

TEST_F(CatalogTest, ReplacingRenameRefusesALockedHolderAndDropsWhatTheNewNameImplies)
{
    const auto unicode = [](const std::u16string& text) { return reinterpret_cast<const UniChar*>(text.data()); };
    // The locked file is made first and its lock removed before the second half, which renames
    // "new" again.
    Touch("new", "new");
    Touch("locked", "old");
    FSSpec locked{};
    ASSERT_EQ(FSMakeFSSpec(mVRefNum, fsRtDirID, PString("locked"), &locked), noErr);
    ASSERT_EQ(FSpSetFLock(&locked), noErr);
    FSRef item = RefOf(*this / "new");
    FSRef placed{}, replaced{};
    const std::u16string lockedName = u"locked";
    // A locked holder refuses the replacing rename with fLckdErr, and the contents show neither
    // file moved.
    EXPECT_EQ(FSRenameUnicodeReplacing(&item, lockedName.size(), unicode(lockedName), &placed, &replaced), fLckdErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "locked"), "old");
    EXPECT_EQ(testsupport::ReadFile(*this / "new"), "new");
    ASSERT_EQ(FSpRstFLock(&locked), noErr);

    // Stored as invisible under a plain name, the information says no more than a
    // name beginning with "." does, and is not kept there.
    std::string invisible(32, '\0');
    invisible[8] = 0x40;
    // Finder information set directly on disk through the attribute name used for it.
    ASSERT_EQ(setxattr((*this / "new").c_str(), "user.com.apple.FinderInfo", invisible.data(), invisible.size(), 0), 0);
    const std::u16string dotName = u".hidden";
    // The same FSRef still names "new", since the refused rename left it in place.
    ASSERT_EQ(FSRenameUnicodeReplacing(&item, dotName.size(), unicode(dotName), &placed, &replaced), noErr);
    // After renaming to a name beginning with ".", reading the attribute fails, so the Finder
    // information was dropped.
    EXPECT_LT(getxattr((*this / ".hidden").c_str(), "user.com.apple.FinderInfo", nullptr, 0), 0);
}

} // namespace
