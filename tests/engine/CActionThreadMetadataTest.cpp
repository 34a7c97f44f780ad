// Updates after a change of an item's information: the copy takes it without its data
// being copied again, unless the data may differ; an unchanged run reads no attribute lists.

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/CCopyFileThread.h"
#include "engine/UReportFile.h"
#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

using Step = std::function<void(const fs::path&)>;

// One item of the source, made before the clone and changed after it.
struct MetadataCase {
    // Also the item's file name under items/, and the name rsync's line must end with.
    const char* name;
    // Builds the item in the source before the clone.
    Step make;
    // Changes the source item after the clone.
    Step change;
    bool dataStays; // the copy keeps its inode: only information was written
};

// Seven bytes, "content"; file-to-link makes a symlink with the same seven-byte text as its
// target.
void File(const fs::path& path)
{
    fileobjecttest::WriteText(path, "content");
}

void Folder(const fs::path& path)
{
    fs::create_directory(path);
}

void SetAttribute(const fs::path& path, const char* name, const std::string& value)
{
    // The l-variants act on a symlink itself; a failed ASSERT only returns from this helper, but
    // it still marks the test as failed.
    ASSERT_EQ(lsetxattr(path.c_str(), name, value.data(), value.size(), 0), 0) << path << " " << name;
}

void RemoveAttribute(const fs::path& path, const char* name)
{
    ASSERT_EQ(lremovexattr(path.c_str(), name), 0) << path << " " << name;
}

// kAcl's bytes as a string, in the form SetAttribute takes.
const std::string kAclValue(reinterpret_cast<const char*>(kAcl), sizeof kAcl);

// lstat, so the time of a symlink is its own; on failure the expectation fails and a zeroed time
// is returned.
timespec ModificationTime(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mtim;
}

void SetModificationTime(const fs::path& path, const timespec& time)
{
    const timespec times[2] = {time, time};
    // Sets both access and modification time to the same value, without following a symlink.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Makes the item again with `make`, keeping its modification time, so that only its
// status change time tells.
Step Remade(const Step& make)
{
    // The old item is removed first, because create_symlink and mknod fail on a path that exists;
    // restoring the time leaves the kind, the target or the device number, and the status change
    // time, as the only differences.
    return [make](const fs::path& path) {
        const timespec time = ModificationTime(path);
        fs::remove(path);
        make(path);
        SetModificationTime(path, time);
    };
}

// A step that makes a symlink to target.
Step Link(const char* target)
{
    return [target](const fs::path& path) { fs::create_symlink(target, path); };
}

Step Device(unsigned int minor)
{
    // A character device with major 1 and the given minor.
    return [minor](const fs::path& path) { ASSERT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0); };
}

// More data, the same modification time.
void Grown(const fs::path& path)
{
    const timespec time = ModificationTime(path);
    // Appends the 9 bytes " and more", taking the size from 7 to 16, then restores the
    // modification time so that only the size differs.
    std::ofstream(path, std::ios::app) << " and more";
    SetModificationTime(path, time);
}

bool Immutable(const fs::path& path)
{
    // Returns false both when statx fails and when the immutable attribute is not set.
    struct statx status {};
    return statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) == 0 &&
           (status.stx_attributes & STATX_ATTR_IMMUTABLE);
}

void Capability(const fs::path& path)
{
    ASSERT_EQ(testsupport::RunProcess({"setcap", "cap_net_raw+ep", path.string()}).exitStatus, 0) << path;
}

// 22 cases: 16 change only information, and 6 may change data. link-target goes from "aa" to "bb",
// the same length; file-to-link keeps the size 7; device-number goes from minor 3 to 5; touched
// moves one second on.
const std::vector<MetadataCase> kCases = {
    {"xattr-added", File, [](const fs::path& p) { SetAttribute(p, "user.note", "added"); }, true},
    {"xattr-changed", [](const fs::path& p) { File(p); SetAttribute(p, "user.note", "before"); },
     [](const fs::path& p) { SetAttribute(p, "user.note", "after"); }, true},
    {"xattr-removed", [](const fs::path& p) { File(p); SetAttribute(p, "user.note", "before"); },
     [](const fs::path& p) { RemoveAttribute(p, "user.note"); }, true},
    {"acl-added", File, [](const fs::path& p) { SetAttribute(p, "system.posix_acl_access", kAclValue); }, true},
    {"acl-removed", [](const fs::path& p) { File(p); SetAttribute(p, "system.posix_acl_access", kAclValue); },
     [](const fs::path& p) { RemoveAttribute(p, "system.posix_acl_access"); }, true},
    {"capability-added", File, Capability, true},
    {"capability-removed", [](const fs::path& p) { File(p); Capability(p); },
     [](const fs::path& p) { RemoveAttribute(p, "security.capability"); }, true},
    {"locked", File, [](const fs::path& p) { fileobjecttest::Lock(p); }, true},
    {"unlocked", [](const fs::path& p) { File(p); fileobjecttest::Lock(p); },
     [](const fs::path& p) { fileobjecttest::Lock(p, false); }, true},
    {"mode", File, [](const fs::path& p) { ASSERT_EQ(chmod(p.c_str(), 04751), 0); }, true},
    {"owner", File, [](const fs::path& p) { ASSERT_EQ(lchown(p.c_str(), 1000, -1), 0); }, true},
    {"group", File, [](const fs::path& p) { ASSERT_EQ(lchown(p.c_str(), -1, 100), 0); }, true},
    {"fifo-mode", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0620), 0); },
     [](const fs::path& p) { ASSERT_EQ(chmod(p.c_str(), 0644), 0); }, true},
    {"folder-xattr", Folder, [](const fs::path& p) { SetAttribute(p, "user.note", "added"); }, true},
    {"folder-acl", Folder,
     [](const fs::path& p) {
         // Access and default ACLs together, since a folder can carry both.
         SetAttribute(p, "system.posix_acl_access", kAclValue);
         SetAttribute(p, "system.posix_acl_default", kAclValue);
     },
     true},
    {"folder-mode", Folder, [](const fs::path& p) { ASSERT_EQ(chmod(p.c_str(), 0700), 0); }, true},
    {"link-target", Link("aa"), Remade(Link("bb")), false},
    {"file-to-link", File, Remade(Link("content")), false},
    {"device-number", Device(3), Remade(Device(5)), false},
    {"size", File, Grown, false},
    {"locked-size", [](const fs::path& p) { File(p); fileobjecttest::Lock(p); },
     [](const fs::path& p) {
         // The lock is removed so that the file can grow, then restored, so the lock is the same
         // before and after and only the size differs.
         fileobjecttest::Lock(p, false);
         Grown(p);
         fileobjecttest::Lock(p);
     },
     false},
    {"touched", File,
     [](const fs::path& p) {
         const timespec time = ModificationTime(p);
         // One second later with the same nanoseconds: size and data are unchanged, yet the case
         // counts as possibly changed data.
         SetModificationTime(p, timespec{time.tv_sec + 1, time.tv_nsec});
     },
     false},
};

class CActionThreadMetadataTest : public ActionRunTest {
protected:
    fs::path SourceItem(const MetadataCase& item) const { return Source(std::string("items/") + item.name); }
    fs::path DestItem(const MetadataCase& item) const { return Dest(std::string("items/") + item.name); }
};

// `name`'s line among rsync's, empty when rsync sees no difference.
std::string LineOf(const std::vector<std::string>& lines, const std::string& name)
{
    // Matches a plain path, a folder's path with a trailing "/", or a symlink's path followed by "
    // -> " and its target.
    for (const std::string& line : lines) {
        if (line.ends_with("items/" + name) || line.ends_with("items/" + name + "/") ||
            line.find("items/" + name + " -> ") != std::string::npos)
            return line;
    }
    return {};
}

} // namespace

TEST_F(CActionThreadMetadataTest, UpdateCarriesEveryChangeAndCopiesTheDataOnlyWhereItMayDiffer)
{
    // All the items sit in one folder, so one clone covers every case.
    fs::create_directory(Source("items"));
    for (const MetadataCase& item : kCases)
        item.make(SourceItem(item));
    const RunResult clone = Run(CloneSettings());
    ASSERT_EQ(clone.header.errors, 0u) << testing::PrintToString(clone.log);
    ASSERT_EQ(Differences(), std::vector<std::string>{});

    // Each copy's inode is noted before the change, so that dataStays can be checked afterwards.
    std::map<std::string, ino_t> inodes;
    for (const MetadataCase& item : kCases) {
        inodes[item.name] = Inode(DestItem(item));
        item.change(SourceItem(item));
    }
    // Each change is one: rsync sees it, or the lock, which rsync does not know, differs.
    const std::vector<std::string> pending = Differences();
    for (const MetadataCase& item : kCases) {
        // For the lock cases rsync shows nothing, so the difference in the immutable attribute is
        // the evidence there.
        EXPECT_TRUE(!LineOf(pending, item.name).empty() || Immutable(SourceItem(item)) != Immutable(DestItem(item)))
            << item.name;
    }

    const RunResult update = Run(CloneSettings());
    EXPECT_EQ(update.header.errors, 0u) << testing::PrintToString(update.log);
    EXPECT_EQ(update.header.newFiles, 0u);
    EXPECT_EQ(update.header.deletedFiles, 0u);
    const auto copied =
        std::count_if(kCases.begin(), kCases.end(), [](const MetadataCase& item) { return !item.dataStays; });
    // The replaced count is the number of cases without dataStays, 6.
    EXPECT_EQ(update.header.replacedFiles, UInt32(copied));
    const std::vector<std::string> left = Differences();
    for (const MetadataCase& item : kCases) {
        EXPECT_EQ(LineOf(left, item.name), "") << item.name;
        EXPECT_EQ(Immutable(DestItem(item)), Immutable(SourceItem(item))) << item.name;
        if (item.dataStays) {
            EXPECT_EQ(Inode(DestItem(item)), inodes[item.name]) << item.name << ": the data was copied again";
        }
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

// A copy whose lock no longer matches its source's, while the source stays as it was:
// a copy cut short between taking its name and its lock, or a copy changed by hand.
TEST_F(CActionThreadMetadataTest, UpdateRepairsACopysLockThatDiffersFromItsSource)
{
    // lost-lock has its source locked and its copy unlocked by hand; extra-lock is the reverse.
    struct LockCase {
        const char* name;
        bool sourceLocked;
    };
    const LockCase cases[] = {{"lost-lock", true}, {"extra-lock", false}};
    for (const LockCase& item : cases) {
        File(Source(item.name));
        if (item.sourceLocked)
            fileobjecttest::Lock(Source(item.name));
    }
    const RunResult clone = Run(CloneSettings());
    ASSERT_EQ(clone.header.errors, 0u) << testing::PrintToString(clone.log);

    std::map<std::string, ino_t> inodes;
    for (const LockCase& item : cases) {
        ASSERT_EQ(Immutable(Dest(item.name)), item.sourceLocked) << item.name;
        // The copy's lock is set opposite to the source's, and the inode is noted so that the
        // repair can be told apart from a new copy.
        fileobjecttest::Lock(Dest(item.name), !item.sourceLocked);
        inodes[item.name] = Inode(Dest(item.name));
    }
    const RunResult update = Run(CloneSettings());
    EXPECT_EQ(update.header.errors, 0u) << testing::PrintToString(update.log);
    // The lock is restored on the existing file; nothing is replaced.
    EXPECT_EQ(update.header.replacedFiles, 0u);
    for (const LockCase& item : cases) {
        EXPECT_EQ(Immutable(Dest(item.name)), item.sourceLocked) << item.name;
        EXPECT_EQ(Inode(Dest(item.name)), inodes[item.name]) << item.name << ": the data was copied again";
    }
}

// The action probe's run of `src` into `dst`, its calls that read extended attributes
// written to `trace`.
testsupport::ProcessResult TracedRun(const std::vector<std::string>& probe, const fs::path& trace)
{
    // The leak checker of a sanitizer build cannot stop a process that is traced.
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                     "-e", "trace=llistxattr,lgetxattr,listxattr,getxattr", "-o", trace.string()};
    // The probe and its arguments come after the strace options, so strace runs the probe.
    argv.insert(argv.end(), probe.begin(), probe.end());
    // The trace names the items of the calls by path only.
    argv.push_back("by-path");
    return testsupport::RunProcess(argv);
}

// The traced reads of attribute values other than the Finder information and the
// resource fork; every listing reads those two, or the list of names that tells them.
std::vector<std::string> AttributeListReads(const fs::path& trace)
{
    std::vector<std::string> reads;
    std::istringstream in(testsupport::ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        // Drops listing calls and reads of the two names every listing asks for; whatever remains
        // is a read of some other attribute value.
        if (line.find("listxattr(") == std::string::npos &&
            line.find("\"user.com.apple.FinderInfo\"") == std::string::npos &&
            line.find("\"user.com.apple.ResourceFork\"") == std::string::npos)
            reads.push_back(line);
    }
    return reads;
}

TEST_F(CActionThreadMetadataTest, UnchangedItemsAreNotAskedForTheirAttributes)
{
    // Items with attributes of every kind, whose reading would show.
    fs::create_directory(Source("src"));
    fs::create_directory(Dest("dst"));
    // Five items whose attributes or modes would show in the trace; each is found in kCases by
    // name and built with that case's make step.
    for (const std::string name : {"xattr-changed", "acl-removed", "capability-removed", "folder-xattr", "mode"}) {
        const auto item =
            std::find_if(kCases.begin(), kCases.end(), [&](const MetadataCase& c) { return c.name == name; });
        item->make(Source("src/" + name));
    }
    const std::string resources = (testsupport::PackagePath() / "Contents/Resources").string();
    const std::vector<std::string> probe = {ACTION_PROBE, Source("src").string(), Dest("dst").string(), resources};
    const testsupport::ProcessResult clone = testsupport::RunProcess(probe);
    // The untraced first run is the clone the later runs are compared with.
    ASSERT_THAT(clone.output, testing::EndsWith("repair 1 new 4 errors 0\n"));

    const testsupport::TempFolder folder;
    const testsupport::ProcessResult unchanged = TracedRun(probe, folder / "unchanged");
    EXPECT_THAT(unchanged.output, testing::EndsWith("repair 1 new 0 errors 0\n"));
    // A run over the unchanged tree reads no other attribute values.
    EXPECT_EQ(AttributeListReads(folder / "unchanged"), std::vector<std::string>{});

    // A changed item is read, and only it.
    SetAttribute(Source("src/mode"), "user.note", "changed");
    const testsupport::ProcessResult changed = TracedRun(probe, folder / "changed");
    EXPECT_THAT(changed.output, testing::EndsWith("repair 1 new 0 errors 0\n"));
    const std::vector<std::string> reads = AttributeListReads(folder / "changed");
    EXPECT_FALSE(reads.empty());
    for (const std::string& line : reads)
        EXPECT_NE(line.find("/mode\""), std::string::npos) << line;
    char value[16] = {};
    // 7 is the length of "changed", so the new value reached the copy.
    EXPECT_EQ(lgetxattr(Dest("dst/mode").c_str(), "user.note", value, sizeof value), 7);
    EXPECT_STREQ(value, "changed");
}

TEST_F(CActionThreadMetadataTest, WithoutRootTheCopyKeepsItsOwnerAndAFailedWriteIsAnError)
{
    // Folders and files of the user nobody, so that nobody's runs can write them.
    for (const fs::path& folder : {Source("src"), Dest("dst")}) {
        fs::create_directory(folder);
        // Both roots are owned by nobody, so runs as nobody can create and change items in them.
        ASSERT_EQ(chown(folder.c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    }
    for (const char* name : {"src/file", "src/other"}) {
        File(Source(name));
        ASSERT_EQ(chown(Source(name).c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    }
    SetAttribute(Source("src/file"), "user.note", "before");
    const std::string resources = (testsupport::PackagePath() / "Contents/Resources").string();
    const std::vector<std::string> probe =
        testsupport::AsNobody({ACTION_PROBE, Source("src").string(), Dest("dst").string(), resources});
    // AsNobody wraps the probe command so that it runs as nobody.
    ASSERT_THAT(testsupport::RunProcess(probe).output, testing::EndsWith("repair 0 new 2 errors 0\n"));

    // The inode is noted to prove that later changes are written to this copy, not to a new one.
    const ino_t copy = Inode(Dest("dst/file"));
    SetAttribute(Source("src/file"), "user.note", "after");
    // The set-uid bit is added along with the new attribute value.
    ASSERT_EQ(chmod(Source("src/file").c_str(), 04600), 0);
    // A copy that nobody may no longer change.
    ASSERT_EQ(chown(Dest("dst/other").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(Source("src/other").c_str(), 0600), 0);
    EXPECT_THAT(testsupport::RunProcess(probe).output, testing::EndsWith("repair 0 new 0 errors 1\n"));
    ReportHeaderStruct header;
    std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    const std::string report = Read(Dest(std::string("dst/") + kReportName));
    ASSERT_EQ(UReportFile::Decode(std::span(reinterpret_cast<const UInt8*>(report.data()), report.size()), &header,
                                  log.get()),
              UReportFile::DecodeResult::kOK);
    // The report's log holds one write-class line, for other.
    EXPECT_EQ(LogLines(*log), (std::vector<LogLine>{{0, false, CCopyFileThread::kWriteClass, "other"}}));

    struct stat status {};
    ASSERT_EQ(lstat(Dest("dst/file").c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, copy);
    EXPECT_EQ(status.st_mode & 07777, 04600u) << "set-uid goes with the source's own owner";
    EXPECT_EQ(status.st_uid, testsupport::kNobody);
    char value[16] = {};
    // 5 is the length of "after".
    EXPECT_EQ(lgetxattr(Dest("dst/file").c_str(), "user.note", value, sizeof value), 5);
    EXPECT_STREQ(value, "after");
}
