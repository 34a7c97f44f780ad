// Hard links through clones and updates, and the preview of a run: what it tells,
// and that it leaves the destination as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "engine/CActionSink.h"
#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

// What a run or its preview tells, one line per action.
class RecordingSink : public CActionSink {
public:
    // Turns each action into a line of a word and a path; at() throws std::out_of_range for a kind
    // that has no word in this table.
    void ActionDone(Kind kind, const std::string& path) override
    {
        static const std::map<Kind, std::string> kWords = {{Kind::kNew, "new"},
                                                           {Kind::kReplaced, "replaced"},
                                                           {Kind::kLinked, "linked"},
                                                           {Kind::kMetadata, "metadata"},
                                                           {Kind::kDeleted, "deleted"}};
        mLines.push_back(kWords.at(kind) + " " + path);
    }
    // The lines, in the order the actions were told.
    std::vector<std::string> mLines;
};

// Fixture for hard links; names are made in the source and compared through Inode() at the
// destination.
class CActionThreadLinksTest : public ActionRunTest {
protected:
    // Two names in two folders, three names in three folders, and a file of one name.
    void BuildLinkGroups()
    {
        // Six names in three groups, in the folders a, b, c and c/deep.
        Write(Source("a/pair"), "two names");
        Link("a/pair", "b/pair-too");
        Write(Source("a/three"), std::string(5000, '3'));
        Link("a/three", "b/three-too");
        Link("a/three", "c/deep/three-also");
        Write(Source("c/single"), "one name");
    }

    // The parent folders of the new name are created first, because create_hard_link does not
    // create them.
    void Link(const std::string& existing, const std::string& name)
    {
        fs::create_directories(Source(name).parent_path());
        fs::create_hard_link(Source(existing), Source(name));
    }

    // A run (or preview) told to `sink`.
    RunResult RunTelling(RecordingSink& sink, bool preview)
    {
        // The hook sets up the thread before it runs; a preview also writes no report, since
        // writing one would change the destination the preview must leave as it found it.
        return Run(CloneSettings(), [&](CActionThread& thread) {
            thread.mSink = &sink;
            thread.mPreview = preview;
            if (preview)
                thread.mWriteReport = false;
        });
    }

    // Field-by-field comparison of the headers, so that a mismatch names the count that differs.
    static void ExpectSameCounts(const ReportHeaderStruct& preview, const ReportHeaderStruct& run)
    {
        EXPECT_EQ(preview.newFiles, run.newFiles);
        EXPECT_EQ(preview.replacedFiles, run.replacedFiles);
        EXPECT_EQ(preview.deletedFiles, run.deletedFiles);
        EXPECT_EQ(preview.linkedFiles, run.linkedFiles);
        EXPECT_EQ(preview.errors, run.errors);
        EXPECT_EQ(preview.filesHandled, run.filesHandled);
        EXPECT_EQ(preview.kilobytesHandled, run.kilobytesHandled);
    }
};

} // namespace

TEST_F(CActionThreadLinksTest, CloneGivesEachLinkGroupOneFileWithAllItsNames)
{
    BuildLinkGroups();
    const RunResult run = Run(CloneSettings());
    EXPECT_EQ(run.header.errors, 0u);
    // All six names are new; the three linked ones are pair-too, three-too and three-also, the
    // names after the first of each group.
    EXPECT_EQ(run.header.newFiles, 6u);
    EXPECT_EQ(run.header.linkedFiles, 3u);
    EXPECT_EQ(run.header.unlinkedFiles, 0u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    EXPECT_EQ(Inode(Dest("b/pair-too")), Inode(Dest("a/pair")));
    EXPECT_EQ(Inode(Dest("b/three-too")), Inode(Dest("a/three")));
    EXPECT_EQ(Inode(Dest("c/deep/three-also")), Inode(Dest("a/three")));
    EXPECT_NE(Inode(Dest("a/pair")), Inode(Dest("a/three")));
    EXPECT_EQ(fs::hard_link_count(Dest("c/single")), 1u);
    // The 9-byte pair counts as 1 KB, the 5000-byte group as 5 KB (rounded up from about 4.9) and
    // the 8-byte single file as 1 KB, so no group's data is counted twice.
    EXPECT_EQ(run.copiedKB, 1u + 5u + 1u) << "each group's data is copied once";
}

TEST_F(CActionThreadLinksTest, UpdateCarriesLinksAddedRemovedBrokenAndDataRewrittenInPlace)
{
    BuildLinkGroups();
    // This pair is linked at the clone and split afterwards.
    Write(Source("c/was-linked"), "split later");
    Link("c/was-linked", "a/was-linked-too");
    ASSERT_EQ(Run(CloneSettings()).header.errors, 0u);

    Link("c/single", "b/single-now-linked");      // a link added
    fs::remove(Source("c/deep/three-also"));      // a name removed
    fs::remove(Source("a/was-linked-too"));       // the link broken: two files of the same data
    // The copy gets the original's access and modification times, so the two names match in size
    // and times and only their inodes tell them apart.
    fs::copy_file(Source("c/was-linked"), Source("a/was-linked-too"));
    struct stat original {};
    ASSERT_EQ(stat(Source("c/was-linked").c_str(), &original), 0);
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Source("a/was-linked-too").c_str(), times, 0), 0);
    {
        // Rewritten in place: every name sees the new data.
        std::ofstream rewrite(Source("b/pair-too"), std::ios::in | std::ios::out);
        // "TWO NAMES" has the same 9 bytes as "two names", so the size does not change.
        rewrite << "TWO NAMES";
    }
    // a/pair is the same inode as b/pair-too; a fixed time far from the clone's makes the rewrite
    // visible.
    SetModificationTime(Source("a/pair"), 1600000000);
    const ino_t kept = Inode(Dest("a/three"));

    const RunResult update = Run(CloneSettings());
    EXPECT_EQ(update.header.errors, 0u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    EXPECT_EQ(Read(Dest("b/pair-too")), "TWO NAMES");
    EXPECT_EQ(Inode(Dest("b/pair-too")), Inode(Dest("a/pair")));
    EXPECT_EQ(Inode(Dest("b/single-now-linked")), Inode(Dest("c/single")));
    EXPECT_FALSE(fs::exists(Dest("c/deep/three-also")));
    EXPECT_EQ(Inode(Dest("a/three")), kept) << "an unchanged group is left as it is";
    EXPECT_EQ(Inode(Dest("b/three-too")), kept);
    EXPECT_NE(Inode(Dest("a/was-linked-too")), Inode(Dest("c/was-linked")));
    EXPECT_EQ(fs::hard_link_count(Dest("c/was-linked")), 1u);

    // A third run must find nothing left to do.
    const RunResult again = Run(CloneSettings());
    EXPECT_EQ(again.header.newFiles + again.header.replacedFiles + again.header.deletedFiles, 0u);
}

TEST_F(CActionThreadLinksTest, ADestinationFileKeptForOneSourceFileIsNotSharedWithAnother)
{
    Write(Source("a/x"), "same data");
    Link("a/x", "b/y");
    ASSERT_EQ(Run(CloneSettings()).header.errors, 0u);

    // b/y becomes a file of its own, with the same data and times, and takes a new name c/z.
    fs::remove(Source("b/y"));
    // The copy has the same data and times as a/x, so only its inode shows it is no longer one of
    // a/x's names.
    fs::copy_file(Source("a/x"), Source("b/y"));
    struct stat original {};
    ASSERT_EQ(stat(Source("a/x").c_str(), &original), 0);
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Source("b/y").c_str(), times, 0), 0);
    Link("b/y", "c/z");
    // The destination file kept for a/x must neither be shared with b/y's group nor be rewritten.
    const ino_t kept = Inode(Dest("a/x"));

    const RunResult update = Run(CloneSettings());
    EXPECT_EQ(update.header.errors, 0u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    EXPECT_EQ(Inode(Dest("a/x")), kept);
    EXPECT_NE(Inode(Dest("b/y")), kept);
    EXPECT_EQ(Inode(Dest("c/z")), Inode(Dest("b/y")));
    // b/y gets a file of its own (one replaced) and c/z is linked to that file (one linked), not
    // to the file of a/x, whose data and times match.
    EXPECT_EQ(update.header.replacedFiles, 1u);
    EXPECT_EQ(update.header.linkedFiles, 1u);
}

TEST_F(CActionThreadLinksTest, ANameWhoseOtherNamesLieOutsideTheCopiedFolderIsAFileOfItsOwn)
{
    Write(Source("inside/file"), "linked beyond");
    Link("inside/file", "outside/file");
    Link("inside/file", "inside/sub/file");
    ActionSettingsStruct settings = CloneSettings();
    // Only inside is copied, so the name outside/file is never seen.
    settings.source = fileobjecttest::SpecOf(Source("inside"));
    const RunResult run = Run(settings);
    EXPECT_EQ(run.header.errors, 0u);
    EXPECT_EQ(run.header.linkedFiles, 1u);
    EXPECT_EQ(Inode(Dest("sub/file")), Inode(Dest("file")));
    // Two names at the destination, file and sub/file, even though the source inode has three.
    EXPECT_EQ(fs::hard_link_count(Dest("file")), 2u);
}

TEST_F(CActionThreadLinksTest, PreviewTellsExactlyWhatTheRunThenDoesAndChangesNothing)
{
    BuildLinkGroups();
    // Items changed or removed after the first clone; gone holds two files, one of them in a
    // subfolder.
    Write(Source("d/replaced"), "old");
    Write(Source("d/regrouped"), "same data");
    Write(Source("gone/inside/one"), "1");
    Write(Source("gone/two"), "2");
    Write(Source("gone-file"), "x");
    ASSERT_EQ(Run(CloneSettings()).header.errors, 0u);

    Write(Source("d/replaced"), "new data");
    SetModificationTime(Source("d/replaced"), 1600000000);
    // Only the mode changes, which is reported as a metadata action, not a replacement.
    ASSERT_EQ(chmod(Source("d/regrouped").c_str(), 0600), 0);
    Write(Source("d/new"), "new");
    Write(Source("new-folder/file"), "in a new folder");
    // A third name for the pair group, in a folder that is itself new.
    Link("a/pair", "new-folder/pair-three");
    fs::remove_all(Source("gone"));
    fs::remove(Source("gone-file"));

    // A snapshot of the destination taken before the preview, compared with one taken after it.
    const auto before = testsupport::TreeState(Dest(""));
    RecordingSink previewed;
    const RunResult preview = RunTelling(previewed, true);
    EXPECT_EQ(testsupport::TreeState(Dest("")), before) << "the preview changed the destination";
    EXPECT_EQ(preview.header.errors, 0u);

    RecordingSink done;
    const RunResult run = RunTelling(done, false);
    EXPECT_EQ(run.header.errors, 0u);
    EXPECT_EQ(Differences(), std::vector<std::string>{});
    EXPECT_EQ(previewed.mLines, done.mLines);
    ExpectSameCounts(preview.header, run.header);
    // Folder lines end in "/"; removing gone is one line even though it counts its two files, and
    // pair-three is linked to the copy the first clone made of a/pair.
    const std::vector<std::string> expected = {
        "new d/new",          "metadata d/regrouped",           "replaced d/replaced",
        "deleted gone/",      "deleted gone-file",              "new new-folder/",
        "new new-folder/file", "linked new-folder/pair-three",
    };
    EXPECT_EQ(done.mLines, expected);
    EXPECT_EQ(run.header.deletedFiles, 3u) << "the two files of the folder and the single file";
}

TEST_F(CActionThreadLinksTest, PreviewOfAFirstCloneWritesNoReport)
{
    BuildLinkGroups();
    RecordingSink previewed;
    // A preview into an empty destination.
    const RunResult preview = RunTelling(previewed, true);
    EXPECT_EQ(preview.header.newFiles, 6u);
    EXPECT_EQ(preview.header.linkedFiles, 3u);
    // Ten lines: the six names plus the folders a, b, c and c/deep.
    EXPECT_EQ(previewed.mLines.size(), 6u + 4u) << "six files and four folders";
    // The destination may only hold lost+found, so no report and no item was written.
    EXPECT_TRUE(fs::is_empty(Dest("")) ||
                std::all_of(fs::directory_iterator(Dest("")), fs::directory_iterator(),
                            [](const fs::directory_entry& item) { return item.path().filename() == "lost+found"; }));
}

TEST_F(CActionThreadLinksTest, ADestinationThatRefusesLinksGetsEveryNameAsAFileAndSaysSo)
{
    // The test is skipped where a vfat loop volume cannot be made.
    if (!testsupport::LoopVolume::Supported(testsupport::LoopVolume::Kind::Vfat))
        GTEST_SKIP() << "no vfat";
    BuildLinkGroups();
    // The volume's name includes the process ID, so that concurrent processes use different names.
    testsupport::LoopVolume fat("VF" + std::to_string(getpid()), testsupport::LoopVolume::Kind::Vfat, 16);
    ActionSettingsStruct settings = CloneSettings();
    // vfat has no hard links, so every name has to become a file of its own.
    settings.destination = VolumeSpec(filestest::VolumeOf(fat));
    const RunResult run = Run(settings);
    EXPECT_EQ(run.header.errors, 0u);
    EXPECT_EQ(run.header.newFiles, 6u);
    EXPECT_EQ(run.header.linkedFiles, 0u);
    // Three extra names, each written as its own file, including the 5000 bytes of
    // c/deep/three-also.
    EXPECT_EQ(run.header.unlinkedFiles, 3u);
    EXPECT_EQ(Read(fat / "c/deep/three-also"), std::string(5000, '3'));
    EXPECT_EQ(Read(fat / "b/pair-too"), "two names");
}

TEST_F(CActionThreadLinksTest, AFileWithAllTheNamesItMayHaveTakesTheNextNameAsACopy)
{
    // The destination's file already has the most names ext4 allows, beside the copy.
    Write(Source("a/full"), "many names");
    Link("a/full", "b/full-too");
    Link("a/full", "c/full-also");
    ASSERT_EQ(Run(CloneSettings()).header.errors, 0u);
    fs::remove(Dest("b/full-too"));
    fs::remove(Dest("c/full-also"));
    fs::create_directories(Dest("kept"));
    // With the other two names removed, a/full has one name at the destination; the loop adds
    // 64999 links under kept, up to 65000.
    std::size_t names = fs::hard_link_count(Dest("a/full"));
    for (int i = 0; names < 65000; ++i, ++names)
        ASSERT_EQ(link(Dest("a/full").c_str(), Dest("kept/" + std::to_string(i)).c_str()), 0) << names;

    ActionSettingsStruct settings = CloneSettings();
    settings.keepDestinationRoot = true;
    const RunResult run = Run(settings);
    EXPECT_EQ(run.header.errors, 0u);
    // b/full-too cannot be linked, so it becomes a copy (one unlinked), and c/full-also is then
    // linked to that copy.
    EXPECT_EQ(run.header.unlinkedFiles, 1u);
    EXPECT_EQ(run.header.linkedFiles, 1u) << "the next name links to the copy";
    EXPECT_EQ(Read(Dest("b/full-too")), "many names");
    EXPECT_EQ(Inode(Dest("c/full-also")), Inode(Dest("b/full-too")));
    EXPECT_NE(Inode(Dest("b/full-too")), Inode(Dest("a/full")));
}

TEST_F(CActionThreadLinksTest, ALockedFileRefusesLinksSoEachNameIsALockedCopy)
{
    Write(Source("a/locked"), "immutable");
    Link("a/locked", "b/locked-too");
    // The file is locked only after both of its names exist, since a locked file takes no new
    // names.
    fileobjecttest::Lock(Source("a/locked"));
    const RunResult run = Run(CloneSettings());
    // Locks are removed straight after the run, before any expectation, so that a failing check
    // cannot leave locked files behind; whether b/locked-too exists is taken first.
    fileobjecttest::Lock(Source("a/locked"), false);
    const bool copied = fs::exists(Dest("b/locked-too"));
    fileobjecttest::Lock(Dest("a/locked"), false);
    fileobjecttest::Lock(Dest("b/locked-too"), false);
    EXPECT_EQ(run.header.errors, 0u);
    EXPECT_TRUE(copied);
    EXPECT_EQ(run.header.unlinkedFiles, 1u);
    EXPECT_EQ(run.header.linkedFiles, 0u);
    EXPECT_EQ(Read(Dest("b/locked-too")), "immutable");
}
