// Which items take part in an action run, and what becomes of each.

#include "engine/UReportFile.h"
#include "tests/engine/ActionRunTest.h"
#include "toolkit/BigEndian.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

// One entry before encoding; depth and next go into the record unchanged, and what the run makes
// of them is left to the code under test.
struct RestrictionEntry {
    UInt8 depth;
    UInt16 next;
    const char* name;
};

// Depth-first entries: length, depth, next index of the same depth (big-endian), name.
CListStructs* RestrictionList(const std::vector<RestrictionEntry>& entries)
{
    // The caller gets the list as a raw pointer; the tests below hand it to the thread with
    // mOwnsRestrictionList set and never delete it themselves.
    auto* list = new CListStructs(nullptr, CListStructs::kOwnLength8, 0);
    for (const RestrictionEntry& e : entries) {
        UInt8 record[64] = {};
        const UInt8 length = UInt8(std::strlen(e.name));
        // The first byte counts the five header bytes plus the name: for "passwd" the name length
        // is 6, so record[0] is 11.
        record[0] = UInt8(length + 5);
        record[1] = e.depth;
        // Written high byte first, so 1 becomes 0x00 0x01 and 0xFFFF fills both bytes.
        PutBigEndian16(record + 2, e.next);
        record[4] = length;
        std::memcpy(record + 5, e.name, length);
        // record[0] is also the size handed over, so only the used bytes of the zeroed 64-byte
        // buffer reach the list.
        list->AddStructToList(record, record[0]);
    }
    return list;
}

// ActionRunTest plus one check of what the destination holds once a run is over.
class CActionThreadRulesTest : public ActionRunTest {
protected:
    // Paths that must exist at the destination after the run, and paths that must not.
    void ExpectDest(const std::vector<std::string>& present, const std::vector<std::string>& absent)
    {
        // symlink_status looks at the entry itself, so a copied symbolic link counts as present
        // even if its target is missing.
        for (const std::string& path : present)
            EXPECT_TRUE(fs::exists(fs::symlink_status(Dest(path)))) << path << " should be at the destination";
        for (const std::string& path : absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(Dest(path)))) << path << " should not be at the destination";
    }
};

} // namespace

TEST_F(CActionThreadRulesTest, SpotlightFoldersAtTheRootAreNeitherCopiedNorDeleted)
{
    Write(Source(".Spotlight-V100/store"), "index");
    Write(Source("sub/.Spotlight-V100/store"), "index one level deeper");
    Write(Dest(".Spotlight-V100/old"), "the destination's own index");
    // The destination's own index at the root must outlive the run and the source's root index
    // must not reach it, while a folder of that name one level down is an ordinary folder.
    const RunResult result = Run(CloneSettings());
    EXPECT_EQ(result.header.errors, 0u);
    ExpectDest({".Spotlight-V100/old", "sub/.Spotlight-V100/store"}, {".Spotlight-V100/store"});
}

TEST_F(CActionThreadRulesTest, UserFoldersLeaveOutHomesButKeepSharedAndLocalized)
{
    // Loose items in Users and in Users/Shared, a subfolder of Shared and a home folder, so each
    // part of the user-folder rule has something to act on.
    for (const char* path : {"Users/.localized", "Users/note.txt", "Users/Shared/.localized", "Users/Shared/doc.txt",
                             "Users/Shared/inner/file", "Users/alice/file"})
        Write(Source(path), "x");
    // A home that exists only at the destination, so it would be deleted if the rule treated it as
    // an ordinary destination-only item.
    Write(Dest("Users/bob/file"), "the destination's own home");
    ActionSettingsStruct settings = CloneSettings();
    settings.userFolders = 1;
    EXPECT_EQ(Run(settings).header.errors, 0u);
    // Only the .localized files are copied; loose files, Shared's other content and the source's
    // homes stay out, and bob's home stays in.
    ExpectDest({"Users/.localized", "Users/Shared/.localized", "Users/bob/file"},
               {"Users/note.txt", "Users/Shared/doc.txt", "Users/Shared/inner", "Users/alice"});

    // A "Users" folder only at the destination's root stays too.
    fs::remove_all(Source("Users"));
    // Its result is not checked; only what remains at the destination is.
    Run(settings);
    ExpectDest({"Users/bob/file", "Users/Shared/.localized"}, {});
}

TEST_F(CActionThreadRulesTest, ReportFileIsNeverCopiedNorDeleted)
{
    Write(Source(kReportName), "the source's report");
    // The two reports differ in size and date, so an ordinary file in this place would be
    // replaced.
    SetModificationTime(Source(kReportName), 1000000000);
    Write(Source("sub/file"), "x");
    Write(Dest(kReportName), "the destination's report");
    // Absent from the source's sub, so an ordinary file here would be deleted.
    Write(Dest(std::string("sub/") + kReportName), "stale");
    // With mWriteReport off the run writes no report of its own, so the destination's report can
    // only still hold its text if the walk left it alone.
    Run(CloneSettings(), ([](CActionThread& thread) { thread.mWriteReport = false; }));
    EXPECT_EQ(Read(Dest(kReportName)), "the destination's report");
    EXPECT_EQ(Read(Dest(std::string("sub/") + kReportName)), "stale");
}

TEST_F(CActionThreadRulesTest, LanguageFilterCopiesOnlyTheListedLanguageFolders)
{
    for (const char* path : {"App/English.lproj/strings", "App/French.lproj/strings", "App/Resources/icon"})
        Write(Source(path), "x");
    // Exists only at the destination; with the filter on it must outlive the run.
    Write(Dest("App/German.lproj/strings"), "the destination's own");
    Run(CloneSettings(), ([](CActionThread& thread) { thread.mLanguageFilter = true; }));
    // Resources, not a language folder, is copied as usual while the filter is on.
    ExpectDest({"App/English.lproj/strings", "App/Resources/icon", "App/German.lproj/strings"}, {"App/French.lproj"});
}

TEST_F(CActionThreadRulesTest, DeveloperFilesAreLeftOutWhenAsked)
{
    // A header folder, two builds ending in _debug and _profile, and the plain library; only the
    // plain one is expected at the destination.
    for (const char* path : {"lib/Headers/api.h", "lib/libx_debug", "lib/libx_profile", "lib/libx"})
        Write(Source(path), "x");
    Run(CloneSettings(),
        ([](CActionThread& thread) { thread.mSkipDeveloperFiles = true; }));
    ExpectDest({"lib/libx"}, {"lib/Headers", "lib/libx_debug", "lib/libx_profile"});
}

TEST_F(CActionThreadRulesTest, DestinationOnlyItemsFollowTheDeletionSettings)
{
    // kept and deleted are checked at the destination, deletedCount against the run's header.
    struct Case {
        const char* name;
        bool keepDestinationRoot;
        bool noDeletions;
        std::vector<std::string> kept;
        std::vector<std::string> deleted;
        UInt32 deletedCount;
    };
    // Trace of the second case: root.txt and rootfolder lie at the destination's root and are
    // kept, so only sub/file.txt, one level down, is deleted, for a count of 1.
    const Case cases[] = {
        {"deletions", false, false, {}, {"root.txt", "rootfolder", "sub/file.txt"}, 3},
        {"keep destination root", true, false, {"root.txt", "rootfolder/inner"}, {"sub/file.txt"}, 1},
        {"no deletions", false, true, {"root.txt", "rootfolder/inner", "sub/file.txt"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again each case so sub stays paired with the source and only its file.txt is
        // destination-only.
        Write(Source("sub/kept.txt"), "x");
        Write(Dest("root.txt"), "only here");
        Write(Dest("rootfolder/inner"), "only here");
        Write(Dest("sub/file.txt"), "only here");
        ActionSettingsStruct settings = CloneSettings();
        settings.keepDestinationRoot = c.keepDestinationRoot;
        settings.noDeletions = c.noDeletions;
        const RunResult result = Run(settings);
        ExpectDest(c.kept, c.deleted);
        EXPECT_EQ(result.header.deletedFiles, c.deletedCount);
        EXPECT_EQ(result.header.errors, 0u);
        // Deletions, however many, add no line to the log.
        EXPECT_TRUE(result.log.empty());
        // Clears the destination so the next case starts from the same three items.
        for (const char* path : {"root.txt", "rootfolder", "sub"})
            fs::remove_all(Dest(path));
    }
}

TEST_F(CActionThreadRulesTest, RestrictionListLimitsTheCopyToItsTree)
{
    // Trees the restriction list names in full, names in part, and does not name at all.
    for (const char* path : {"etc/ssh/config", "etc/ssh/keys/key", "etc/passwd", "etc/other/file", "usr/bin/tool",
                             "var/log/syslog", "top.txt"})
        Write(Source(path), "x");
    // Depth-first: etc holds ssh and passwd one level down, then usr follows at depth 0.
    CListStructs* restriction = RestrictionList({{0, 0xFFFF, "etc"}, {1, 0xFFFF, "ssh"}, {1, 0, "passwd"},
                                                 {0, 0xFFFF, "usr"}});
    // The list is captured by reference and installed on the thread before the run, together with
    // the ownership flag.
    Run(CloneSettings(), ([&](CActionThread& thread) {
            thread.mRestrictionList = restriction;
            thread.mOwnsRestrictionList = true;
        }));
    // A named folder with nothing listed below it, such as ssh or usr, is copied whole down to
    // etc/ssh/keys/key; etc/other beside the named entries, var and top.txt are left out.
    ExpectDest({"etc/ssh/config", "etc/ssh/keys/key", "etc/passwd", "usr/bin/tool"},
               {"etc/other", "var", "top.txt"});
}

TEST_F(CActionThreadRulesTest, RestrictionListThatPointsBackwardsStillEnds)
{
    for (const char* path : {"etc/passwd", "etc/other", "zzz/file"})
        Write(Source(path), "x");
    // The first entry names itself as the next of its depth.
    CListStructs* restriction = RestrictionList({{0, 1, "zzz"}, {0, 0xFFFF, "etc"}, {1, 0xFFFF, "passwd"}});
    Run(CloneSettings(), ([&](CActionThread& thread) {
            thread.mRestrictionList = restriction;
            thread.mOwnsRestrictionList = true;
        }));
    // The run returns at all, and still applies both depth-0 entries: zzz is copied whole, etc
    // only down to passwd.
    ExpectDest({"etc/passwd", "zzz/file"}, {"etc/other"});
}

TEST_F(CActionThreadRulesTest, VolumesFolderAtTheRootIsMadeEmpty)
{
    Write(Source("Volumes/Other Disk/file"), "x");
    // Only the root's Volumes is emptied; this one, one level down, is copied with its content.
    Write(Source("sub/Volumes/file"), "x");
    Run(CloneSettings());
    // The folder itself is still made at the destination's root, just without Other Disk inside.
    EXPECT_TRUE(fs::is_empty(Dest("Volumes")));
    ExpectDest({"sub/Volumes/file"}, {});
}

// A locked copy too: it takes its owner between an unlock and the lock again.
TEST_F(CActionThreadRulesTest, RootOwnerGivesCopiesToRootWithStandardRights)
{
    Write(Source("app/bin/tool"), "x");
    Write(Source("app/bin/locked"), "x");
    // Owner and group 1000 and mode 0700 on every item, so root ownership and the expected rights
    // at the destination can only come from the run; giving files to another user needs root.
    for (const char* path : {"app/bin/tool", "app/bin/locked", "app/bin", "app"}) {
        ASSERT_EQ(chown(Source(path).c_str(), 1000, 1000), 0);
        ASSERT_EQ(chmod(Source(path).c_str(), 0700), 0);
    }
    // mSet is false when the flag could not be set, which would leave the locked case untested.
    testsupport::StImmutable locked(Source("app/bin/locked"));
    ASSERT_TRUE(locked.mSet);
    const RunResult result = Run(CloneSettings(), ([](CActionThread& thread) { thread.mSetRootOwner = true; }));
    EXPECT_EQ(result.header.errors, 0u);
    // The copy is locked as its source is, and its owner was changed all the same.
    EXPECT_TRUE(UFile::IsLocked(mDestVRefNum, filestest::FolderID(Dest("app/bin")), PString("locked")));
    testsupport::StImmutable unlockedAtEnd(Dest("app/bin/locked"));
    struct Case {
        const char* path;
        long rights; // the rights bytes of the access word
    };
    // Files and folders differ only in the middle byte: 07 on files, 03 on folders.
    for (const Case& c : {Case{"app/bin/tool", 0x030707}, Case{"app/bin/locked", 0x030707}, Case{"app/bin", 0x030307},
                          Case{"app", 0x030307}}) {
        const fs::path path = Dest(c.path);
        // Starting values a successful GetOwner must overwrite, so the 0 checked below cannot be
        // left over from here.
        long owner = -1, group = -1, access = 0;
        ASSERT_EQ(UFile::GetOwner(mDestVRefNum, filestest::FolderID(path.parent_path()), PString(path.filename()),
                                  &owner, &group, &access),
                  noErr)
            << c.path;
        EXPECT_EQ(owner, 0) << c.path;
        EXPECT_EQ(group, 0) << c.path;
        // The mask keeps the low three bits of each of the three bytes, so other bits of the
        // access word do not affect the check.
        EXPECT_EQ(access & 0x070707, c.rights) << c.path;
    }
}
