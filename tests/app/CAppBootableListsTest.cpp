// The stored bootable lists: the template folder scanned, the list saved, and the
// lists the build puts in the package.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/CApp.h"
#include "platform/MacRoman.h"
#include "tests/platform/FilesTestSupport.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UBootableList.h"

namespace {

namespace fs = std::filesystem;
using filestest::FolderID;
using filestest::VolumeOf;

// A decoded list record cut down to what the tests compare; the defaulted == lets EXPECT_EQ
// compare whole vectors of them.
struct Entry {
    int depth;
    std::string name;
    UInt16 next;
    bool operator==(const Entry&) const = default;
};

// Lets gtest print a mismatched entry as "depth:name->next", e.g. "0:etc->7", instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Entry& entry)
{
    return out << entry.depth << ":" << entry.name << "->" << entry.next;
}

// Walks the records 1 to GetCount, the list's own 1-based numbering, and decodes each one. A
// record that fails to decode marks the test failed but does not stop the walk, so one bad record
// still shows the rest.
std::vector<Entry> Entries(CListStructs& list)
{
    std::vector<Entry> entries;
    for (long i = 1; i <= list.GetCount(); ++i) {
        BootableRecordStruct record;
        EXPECT_TRUE(UBootableList::Decode(reinterpret_cast<const UInt8*>(list.GetNthStructPtr(i)),
                                          list.GetNthStructLength(i), &record));
        entries.push_back({record.depth, std::string(Str255View(record.name)), record.nextSibling});
    }
    return entries;
}

// Parses a stored list file into a new list. A file that does not parse is reported with its path,
// and the list is still returned, so the caller's comparison shows what was read.
std::unique_ptr<CListStructs> ReadList(const fs::path& file)
{
    const std::string bytes = testsupport::ReadFile(file);
    auto list = UBootableList::NewList();
    EXPECT_TRUE(list->ReadFromBytes({reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()}, true).ok) << file;
    return list;
}

// The paths a list names, "a/b/c", each with a trailing "/" where it has children.
std::set<std::string> Paths(CListStructs& list)
{
    // stack holds the names of the current entry's ancestors, one per depth level.
    std::set<std::string> paths;
    std::vector<std::string> stack;
    for (const Entry& entry : Entries(list)) {
        // Cutting the stack to the entry's depth drops the names of finished branches. For etc(0),
        // ssh(1), sshd_config(2), the stack is [etc, ssh] when sshd_config comes, giving
        // "etc/ssh/sshd_config".
        stack.resize(std::size_t(entry.depth));
        std::string path;
        for (const std::string& part : stack)
            path += part + "/";
        paths.insert(path + entry.name);
        // Pushed so that a deeper entry that follows sees this one as its parent.
        stack.push_back(entry.name);
    }
    return paths;
}

// Builds an FSSpec from a volume reference, a parent folder ID and a name, so the list functions
// can be pointed at a file on the loop volume.
FSSpec SpecOf(SInt16 volume, long folder, const std::string& name)
{
    FSSpec spec{};
    spec.vRefNum = volume;
    spec.parID = SInt32(folder);
    TextToStr255(name, spec.name);
    return spec;
}

// Each test gets a fresh loop volume and a fresh, empty global CD list. TearDown resets that
// global so no later test in the program sees what this one put there.
class CAppBootableListsTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
        mVolume = std::make_unique<testsupport::LoopVolume>("VarnoLists");
        CApp::sListBootableCD = UBootableList::NewList();
    }
    void TearDown() override { CApp::sListBootableCD.reset(); }

    fs::path Root() const { return mVolume->MountPoint(); }
    // Creates any missing parent folders first; binary mode writes the text byte for byte.
    static void Write(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::unique_ptr<testsupport::LoopVolume> mVolume;
};

// A template folder with nested files, hidden .DS_Store files and an empty folder is scanned. The
// list must come out both in the global and in the saved file, and the template itself must be
// changed as checked at the end.
TEST_F(CAppBootableListsTest, TemplateScanListsItsTreeDropsDSStoreAndEmptiesFiles)
{
    const fs::path templ = Root() / "(BootableCD)";
    Write(templ / ".DS_Store", "finder data");
    Write(templ / "boot/vmlinuz", std::string(5000, 'k'));
    Write(templ / "etc/.DS_Store", "finder data");
    Write(templ / "etc/hostname", "machine\n");
    Write(templ / "etc/ssh/sshd_config", "Port 22\n");
    fs::create_directories(templ / "var/log");
    // A mode other than the default, so the check below shows that emptying the file keeps its
    // mode rather than making it anew.
    chmod((templ / "etc/hostname").c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat((templ / "etc/hostname").c_str(), &before), 0);

    const FSSpec listFile = SpecOf(VolumeOf(*mVolume), FolderID(Root()), "BootableCD104.data");
    FSSpec file = listFile;
    CApp::CreateListBootableCD(&file);

    // Depth-first, names sorted within a folder. next is the 1-based index of the next entry at
    // the same level, and 0 for the last one. For example, etc is entry 3, and its next is 7 (var)
    // because its three descendants come between them.
    const std::vector<Entry> expected{{0, "boot", 3, }, {1, "vmlinuz", 0}, {0, "etc", 7}, {1, "hostname", 5},
                                      {1, "ssh", 0},    {2, "sshd_config", 0}, {0, "var", 0}, {1, "log", 0}};
    EXPECT_EQ(Entries(*CApp::sListBootableCD), expected);
    EXPECT_EQ(Entries(*ReadList(Root() / "BootableCD104.data")), expected);

    // The .DS_Store files are dropped from the template as well as from the list.
    EXPECT_FALSE(fs::exists(templ / ".DS_Store"));
    EXPECT_FALSE(fs::exists(templ / "etc/.DS_Store"));
    // Files are truncated to zero bytes, while the folders stay in place.
    EXPECT_EQ(fs::file_size(templ / "boot/vmlinuz"), 0u);
    EXPECT_EQ(fs::file_size(templ / "etc/hostname"), 0u);
    struct stat after {};
    ASSERT_EQ(stat((templ / "etc/hostname").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Only whole seconds are compared, so the truncation must leave the modification time as it
    // was.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_FALSE(fs::exists(templ / "etc/QOREVTemporaryFile1247853912Zx"));
}

// Three records are appended and saved; the file must equal what WriteToBytes gives for the same
// list.
TEST_F(CAppBootableListsTest, SavedListReadsBackByteIdentical)
{
    for (const auto& [depth, name] : std::vector<std::pair<int, std::string>>{{0, "etc"}, {1, "fstab"}, {0, "usr"}})
        UBootableList::Append(*CApp::sListBootableCD, UInt8(depth), filestest::PString(name));
    FSSpec file = SpecOf(VolumeOf(*mVolume), FolderID(Root()), "Mine.data");
    ASSERT_EQ(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
    std::vector<UInt8> bytes;
    CApp::sListBootableCD->WriteToBytes(bytes, true);
    EXPECT_EQ(testsupport::ReadFile(Root() / "Mine.data"), std::string(bytes.begin(), bytes.end()));

    // Saving again over a longer file leaves nothing of it behind.
    Write(Root() / "Mine.data", std::string(10000, 'x'));
    // The file was first overwritten with 10000 bytes, far more than the list's own. Matching
    // bytes after this save show that the save truncates rather than writing over the start of the
    // file.
    ASSERT_EQ(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
    EXPECT_EQ(testsupport::ReadFile(Root() / "Mine.data"), std::string(bytes.begin(), bytes.end()));
}

// A list that cannot be saved, in a folder that takes no file or on a full volume, is
// an error, and the list saved before stays whole.
TEST_F(CAppBootableListsTest, SavingThatFailsKeepsTheSavedList)
{
    // Each way of making a volume unwritable gets its own small ext4 loop volume, so the cases do
    // not affect each other.
    for (const testsupport::UnwritableCase& c : testsupport::kUnwritableCases) {
        SCOPED_TRACE(c.name);
        testsupport::LoopVolume volume("VarnoListsFail", testsupport::LoopVolume::Kind::Ext4, 16);
        UBootableList::Append(*CApp::sListBootableCD, 0, filestest::PString("etc"));
        FSSpec file = SpecOf(VolumeOf(volume), FolderID(volume.MountPoint()), "BootableMini.data");
        // A first save that works gives the baseline that the failed save must leave untouched.
        ASSERT_EQ(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
        const std::string saved = testsupport::ReadFile(volume / "BootableMini.data");
        c.spoil(volume);
        // Lists the names in the volume root, so a temporary or partial file left by the failed
        // save would show up as a new name.
        const auto names = [&] {
            std::set<std::string> found;
            for (const auto& item : fs::directory_iterator(volume.MountPoint()))
                found.insert(item.path().filename().string());
            return found;
        };
        const std::set<std::string> before = names();

        // More than an inode could hold as inline data.
        for (int i = 0; i < 2000; ++i)
            UBootableList::Append(*CApp::sListBootableCD, 1, filestest::PString("item" + std::to_string(i)));
        // The save must report failure, the old file must keep its exact bytes, and no new file
        // may be left behind.
        EXPECT_NE(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
        EXPECT_EQ(testsupport::ReadFile(volume / "BootableMini.data"), saved);
        EXPECT_EQ(names(), before);
        // Emptied so the next case starts again from one record. Otherwise its first save, meant
        // to succeed, would carry the 2000 extra records.
        CApp::sListBootableCD->RemoveAllItems();
    }
}

// A list saved again keeps the owner and mode its file has where it is stored; a new
// one is the running process's.
TEST_F(CAppBootableListsTest, SavedListKeepsItsFilesOwnerAndMode)
{
    // The first save creates the file, so it belongs to the effective user of this process.
    UBootableList::Append(*CApp::sListBootableCD, 0, filestest::PString("etc"));
    FSSpec file = SpecOf(VolumeOf(*mVolume), FolderID(Root()), "BootableCD104.data");
    ASSERT_EQ(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
    struct stat info {};
    ASSERT_EQ(stat((Root() / "BootableCD104.data").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());

    // The owner, group and mode are changed behind the list's back, so the second save must keep
    // them and not recreate the file as this process's own.
    ASSERT_EQ(chown((Root() / "BootableCD104.data").c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    ASSERT_EQ(chmod((Root() / "BootableCD104.data").c_str(), 0604), 0);
    UBootableList::Append(*CApp::sListBootableCD, 0, filestest::PString("usr"));
    ASSERT_EQ(CApp::SaveListBootable(&file, CApp::sListBootableCD.get()), noErr);
    ASSERT_EQ(stat((Root() / "BootableCD104.data").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, testsupport::kNobody);
    EXPECT_EQ(info.st_gid, testsupport::kNogroup);
    // Masked with 07777 so the file-type bits of st_mode do not enter the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(Entries(*ReadList(Root() / "BootableCD104.data")).size(), 2u);
}

// The lists the build puts in the package.
class PackagedBootableLists : public testing::Test {
protected:
    // The Resources folder of the built package, read in place and never changed.
    static fs::path Resources() { return testsupport::PackagePath() / "Contents/Resources"; }
};

// The package's template, scanned on a writable copy, must give exactly the stored full list.
// BootableCD.data must also be the same bytes as BootableCD104.data.
TEST_F(PackagedBootableLists, TemplateScansToTheStoredFullList)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    testsupport::LoopVolume volume("VarnoTemplate");
    fs::copy(Resources() / "(BootableCD)", volume / "(BootableCD)", fs::copy_options::recursive);
    CApp::sListBootableCD = UBootableList::NewList();
    FSSpec file = SpecOf(VolumeOf(volume), FolderID(volume.MountPoint()), "BootableCD104.data");
    CApp::CreateListBootableCD(&file);
    // This fixture has no TearDown, so the global list is reset here.
    CApp::sListBootableCD.reset();
    EXPECT_EQ(testsupport::ReadFile(volume / "BootableCD104.data"),
              testsupport::ReadFile(Resources() / "BootableCD104.data"));
    EXPECT_EQ(testsupport::ReadFile(Resources() / "BootableCD.data"),
              testsupport::ReadFile(Resources() / "BootableCD104.data"));
}

// Checks the packaged minimal list: what it must hold, what it must hold only as empty folders,
// what it must leave out, and that it is part of the full list.
TEST_F(PackagedBootableLists, MinimalSystemWithoutUserDataCachesLogsOrIdentity)
{
    auto mini = ReadList(Resources() / "BootableMini.data");
    auto full = ReadList(Resources() / "BootableCD104.data");
    ASSERT_TRUE(UBootableList::IsWellFormed(*mini));
    const std::set<std::string> paths = Paths(*mini);
    // An empty folder is listed with the marker as a child, so "dev" shows up as the path "dev/"
    // followed by the marker.
    const std::string marker = std::string("/") + UBootableList::kEmptyFolderMarker;
    for (const char* whole : {"bin", "sbin", "lib", "boot", "usr/bin", "usr/lib", "usr/sbin", "etc/passwd",
                              "etc/systemd", "etc/ssh/sshd_config", "var/lib", "usr/share/zoneinfo"})
        EXPECT_TRUE(paths.contains(whole)) << whole;
    for (const char* empty : {"dev", "proc", "sys", "run", "tmp", "mnt", "media", "home", "root", "var/tmp",
                              "var/log", "var/cache"}) {
        EXPECT_TRUE(paths.contains(empty + marker)) << empty;
        // The marker is the folder's only child.
        EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                                [&](const std::string& path) { return path.starts_with(std::string(empty) + "/"); }),
                  1)
            << empty;
    }
    // Per-machine identity, host keys, swap and documentation must not be in the list at any path.
    for (const char* absent : {"usr/share/doc", "usr/share/man", "usr/share/info", "usr/share/locale/fr",
                               "etc/machine-id", "etc/fstab", "etc/ssh/ssh_host_rsa_key",
                               "etc/ssh/ssh_host_ed25519_key", "swapfile", "var/swap"})
        EXPECT_FALSE(paths.contains(absent)) << absent;
    for (const std::string& path : paths)
        EXPECT_FALSE(path.find("ssh_host_") != std::string::npos) << path;

    // The disc list is the minimal one and the desktop.
    const std::set<std::string> fullPaths = Paths(*full);
    // Every minimal path is also in the full list, while the desktop session folder is in the full
    // list only.
    for (const std::string& path : paths)
        EXPECT_TRUE(fullPaths.contains(path)) << path;
    EXPECT_TRUE(fullPaths.contains("usr/share/xsessions"));
    EXPECT_FALSE(paths.contains("usr/share/xsessions"));
}

// The shared extra folder starts the launcher at login. The two versioned extras each carry an
// empty machine-id and an fstab that mounts the root read-only, with tmpfs on /tmp and /var/log;
// the strings match the file's exact spacing.
TEST_F(PackagedBootableLists, ExtraFoldersStartTheLauncherAndKeepTheDiscReadOnly)
{
    EXPECT_TRUE(fs::is_directory(Resources() / "BootableCD Extra/Applications"));
    const std::string autostart = testsupport::ReadFile(Resources() / "BootableCD Extra/etc/xdg/autostart/ZVLauncher.desktop");
    EXPECT_NE(autostart.find("Exec=/Applications/ZVLauncher.app/Contents/MacOS/ZVLauncher"), std::string::npos);
    for (const char* extra : {"BootableCD Extra104", "BootableCD Extra103"}) {
        EXPECT_EQ(fs::file_size(Resources() / extra / "etc/machine-id"), 0u) << extra;
        const std::string fstab = testsupport::ReadFile(Resources() / extra / "etc/fstab");
        EXPECT_NE(fstab.find("/         auto   ro,"), std::string::npos) << extra;
        EXPECT_NE(fstab.find("tmpfs      /tmp "), std::string::npos) << extra;
        EXPECT_NE(fstab.find("tmpfs      /var/log "), std::string::npos) << extra;
    }
}

} // namespace
