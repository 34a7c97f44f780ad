// The action run's walk: where it copies, what it compares, how deep it goes, and
// how it stops.

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>

#include <gmock/gmock.h>

#include "engine/CCopyFileThread.h"
#include "engine/UReportFile.h"
#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

// Names a folder by FSSpec so a test can point settings.source or settings.destination at it.
FSSpec SpecOf(const fs::path& path)
{
    return fileobjecttest::SpecOf(path);
}

class CActionThreadRunTest : public ActionRunTest {
protected:
    // 64 MB each: room for one 48 MB BigContent, not for a second.
    int SourceMegabytes() const override { return 64; }
    int DestMegabytes() const override { return 64; }

    // Larger than one step of the copy, so that the copy yields before it ends.
    static std::string BigContent() { return std::string(48 * 1024 * 1024, 'b'); }
};

} // namespace

TEST_F(CActionThreadRunTest, DestinationInsideTheSourceIsNotCopiedIntoItself)
{
    Write(Source("file"), "x");
    Write(Source("sub/deep"), "y");
    // backup exists before the run, so the walk meets its own destination among the source's
    // items.
    fs::create_directory(Source("backup"));
    ActionSettingsStruct settings = CloneSettings();
    settings.destination = SpecOf(Source("backup"));
    EXPECT_EQ(Run(settings).header.errors, 0u);
    EXPECT_TRUE(fs::exists(Source("backup/file")));
    EXPECT_TRUE(fs::exists(Source("backup/sub/deep")));
    // The walk does not descend into its destination, yet the report is written there.
    EXPECT_FALSE(fs::exists(Source("backup/backup")));
    EXPECT_TRUE(fs::exists(Source(std::string("backup/") + kReportName)));
}

TEST_F(CActionThreadRunTest, FolderNameCollectsTheCloneInAFolderThatLaterRunsReuse)
{
    Write(Source("file"), "x");
    ActionSettingsStruct settings = CloneSettings();
    // A length byte of 5 followed by the five letters, 6 bytes in all.
    std::memcpy(settings.folderName, "\x05" "Clone", 6);
    Run(settings);
    EXPECT_EQ(Read(Dest("Clone/file")), "x");
    EXPECT_TRUE(fs::exists(Dest(std::string("Clone/") + kReportName)));
    EXPECT_FALSE(fs::exists(Dest("file")));
    // The second run must reuse this folder, so its inode is taken before and compared after.
    const ino_t folder = Inode(Dest("Clone"));
    const RunResult again = Run(settings);
    EXPECT_EQ(Inode(Dest("Clone")), folder);
    // Nothing changed since the first run, so nothing is new.
    EXPECT_EQ(again.header.newFiles, 0u);

    // On the source's own volume the folder of that name is not copied into itself.
    settings.destination = VolumeSpec(mVRefNum);
    // The destination is now the source volume's root, where the source's own Clone folder already
    // holds an item.
    Write(Source("Clone/old"), "an earlier clone");
    Run(settings);
    EXPECT_EQ(Read(Source("Clone/file")), "x");
    // The source's Clone is the destination folder here, so it is not walked as a source item.
    EXPECT_FALSE(fs::exists(Source("Clone/Clone")));
}

TEST_F(CActionThreadRunTest, FolderNameThatCannotBeMadeEndsTheRunBeforeItTouchesTheDestination)
{
    Write(Source("file"), "x");
    // A file holds the name the clone folder needs, so the folder cannot be made.
    Write(Dest("Clone"), "a file where the folder should be");
    Write(Dest("other"), "the destination's own");
    ActionSettingsStruct settings = CloneSettings();
    std::memcpy(settings.folderName, "\x05" "Clone", 6);
    const RunResult result = Run(settings);
    // The run ends cancelled rather than copying anywhere else; other, which a normal run into
    // this folder could delete, is untouched too.
    EXPECT_TRUE(result.threadCancelled);
    EXPECT_EQ(Read(Dest("Clone")), "a file where the folder should be");
    EXPECT_EQ(Read(Dest("other")), "the destination's own");
    EXPECT_FALSE(fs::exists(Dest("file")));
}

TEST_F(CActionThreadRunTest, ACopyCutShortUnderTheSourcesTimeIsCopiedAgain)
{
    // What a power loss can leave: the copy's times were written, its data was not.
    const std::string content(5000, 'c');
    Write(Source("cut.bin"), content);
    SetModificationTime(Source("cut.bin"), 1400000000);
    // Empty at the destination with the same time as the source, so only the size shows the copy
    // is incomplete.
    Write(Dest("cut.bin"), "");
    SetModificationTime(Dest("cut.bin"), 1400000000);
    const RunResult result = Run(CloneSettings());
    EXPECT_EQ(result.header.replacedFiles, 1u);
    EXPECT_EQ(Read(Dest("cut.bin")), content);
}

TEST_F(CActionThreadRunTest, ModificationDatesDecideWhetherAPairedFileOfTheSameSizeIsCopied)
{
    struct Case {
        const char* name;
        time_t difference;
        bool replaced;
    };
    // Trace: 1 s and whole hours count as equal and keep the old file, 2 s does not, and 3605 s is
    // five seconds past an hour, outside the one-second slack, so that file is replaced.
    const Case cases[] = {
        {"one second", 1, false},     {"two seconds", 2, true},     {"one hour", 3600, false},
        {"two hours", 7200, false},   {"an hour and a bit", 3605, true},
    };
    constexpr time_t kDestTime = 1400000000;
    for (const Case& c : cases) {
        // Both contents are far under a kilobyte; their lengths differ, and the cases with equal
        // dates still keep the old file.
        Write(Source(c.name), "new, and longer than the old");
        SetModificationTime(Source(c.name), kDestTime + c.difference);
        Write(Dest(c.name), "old");
        SetModificationTime(Dest(c.name), kDestTime);
    }
    const RunResult result = Run(CloneSettings());
    UInt32 replaced = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Read(Dest(c.name)) != "old", c.replaced) << c.name;
        replaced += c.replaced ? 1 : 0;
    }
    EXPECT_EQ(result.header.replacedFiles, replaced);
    // filesExamined counts all five pairs, replaced or not.
    EXPECT_EQ(result.filesExamined, std::size(cases));
}

TEST_F(CActionThreadRunTest, SourceFoldersReplaceDestinationFilesAndNewEmptyFoldersAreMade)
{
    Write(Source("item/inner.txt"), "inside");
    fs::create_directory(Source("empty"));
    fs::create_directory(Source("new empty"));
    // Files at the destination with the names of source folders, one of them empty; each must
    // become a folder.
    Write(Dest("item"), "a file where the source has a folder");
    Write(Dest("empty"), "a file where the source has an empty folder");
    EXPECT_EQ(Run(CloneSettings()).header.errors, 0u);
    EXPECT_EQ(Read(Dest("item/inner.txt")), "inside");
    EXPECT_TRUE(fs::is_directory(Dest("empty")));
    EXPECT_TRUE(fs::is_directory(Dest("new empty")));
}

TEST_F(CActionThreadRunTest, AFolderThatCannotBeMadeAtDepthIsAFailureLoggedUnderItsPath)
{
    // The destination folder lies deeper than the source's root, so a source tree whose
    // paths the kernel accepts reaches at the destination a path it refuses.
    constexpr int kDepth = 24;
    // 24 names of 150 bytes plus separators make 24 × 151 = 3,624 bytes of folder path below the
    // source's root, checked below to stay under PATH_MAX.
    const std::string name(150, 'd');
    fs::path folder;
    for (int depth = 0; depth < kDepth; ++depth)
        folder /= name;
    Write(Source((folder / "deepest.txt").string()), "below the limit");
    Write(Source("top.txt"), "beside the tree");
    ASSERT_LT(Source((folder / "deepest.txt").string()).string().size(), std::size_t(PATH_MAX));
    // Three 250-byte folders and their separators put about 750 more bytes ahead of the tree at
    // the destination.
    const fs::path destination = Dest(std::string(250, 'p') + "/" + std::string(250, 'q') + "/" + std::string(250, 'r'));
    fs::create_directories(destination);

    // The first depth whose folder's path is too long at the destination.
    fs::path made = destination;
    // Counts depths from 1: a name is appended while the next one still fits, so the loop stops on
    // the 1-based depth of the first folder that cannot be made.
    int failing = 1;
    for (; (made / name).string().size() < PATH_MAX; ++failing)
        made /= name;
    // The tree must reach that depth, or no folder would fail.
    ASSERT_LT(failing, kDepth);

    ActionSettingsStruct settings = CloneSettings();
    settings.destination = SpecOf(destination);
    const RunResult result = Run(settings);
    EXPECT_EQ(result.header.errors, 1u);
    std::vector<LogLine> expected;
    // Each enclosing folder adds a class-0 line at its level, then the failing folder at level
    // failing - 1 carries the make-item class.
    for (int level = 0; level + 1 < failing; ++level)
        expected.push_back({level, true, 0, name});
    expected.push_back({failing - 1, true, CActionThread::kMakeItemClass, name});
    EXPECT_EQ(result.log, expected);
    // top.txt, beside the tree, is copied despite the failure.
    EXPECT_EQ(Read(destination / "top.txt"), "beside the tree");
    // Every folder that fits was made.
    EXPECT_TRUE(fs::is_directory(made));
}

// A folder whose times cannot be set is an incomplete copy: an error of the run,
// logged at the folder's own place in its path.
TEST_F(CActionThreadRunTest, AFolderWhoseInformationCannotBeSetIsAFailureLoggedUnderItsPath)
{
    struct Case {
        const char* frozen;
        std::vector<LogLine> log;
    };
    const Case cases[] = {
        {"a", {{0, true, CCopyFileThread::kWriteClass, "a"}}},
        {"a/b", {{0, true, 0, "a"}, {1, true, CCopyFileThread::kWriteClass, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frozen);
        // The previous case's guard has ended by here, so both trees can be removed.
        fs::remove_all(Source("a"));
        fs::remove_all(Dest("a"));
        // The same content on both sides, the source's folders with other times, and
        // the destination's status changed last, so only the folders' times differ.
        Write(Source("a/b/file.txt"), "same");
        // Set after all writes, since creating the file and b changed the folders' times.
        for (const char* item : {"a/b/file.txt", "a/b", "a"})
            SetModificationTime(Source(item), 1300000000);
        Write(Dest("a/b/file.txt"), "same");
        // The file matches the source's in content and time, so it is not copied and only the
        // folders differ.
        SetModificationTime(Dest("a/b/file.txt"), 1300000000);
        // An immutable folder's times cannot be set; mSet is asserted because the guard may fail
        // to set the flag.
        testsupport::StImmutable frozen(Dest(c.frozen));
        ASSERT_TRUE(frozen.mSet);

        const RunResult result = Run(CloneSettings());
        EXPECT_EQ(result.header.errors, 1u);
        EXPECT_EQ(result.log, c.log);
        // The file inside is unchanged in both cases.
        EXPECT_EQ(Read(Dest("a/b/file.txt")), "same");
    }
}

TEST_F(CActionThreadRunTest, CancellingDuringACopyKeepsTheOldFileAndLogsNoError)
{
    Write(Source("big.bin"), BigContent());
    Write(Dest("big.bin"), "old");
    // An old date and a different size make the run replace big.bin, so a copy starts.
    SetModificationTime(Dest("big.bin"), 1300000000);
    const ActionSettingsStruct settings = CloneSettings();
    bool cancelled = false;
    // The callback runs while the copy is under way; the assertion below fails if it never ran.
    const RunResult result = RunThread(new CopyWatchingThread(&settings, [&](CActionThread& thread) {
        thread.CancelThread();
        cancelled = true;
    }));
    ASSERT_TRUE(cancelled) << "the copy never yielded";
    EXPECT_EQ(result.header.cancelled, 1);
    // A cancelled run still counts as finished.
    EXPECT_EQ(result.header.finished, 1);
    EXPECT_EQ(result.header.errors, 0u);
    EXPECT_TRUE(result.log.empty());
    EXPECT_FALSE(result.diskFull);
    EXPECT_EQ(Read(Dest("big.bin")), "old");
    // No temporary file is left behind, and the old content stands.
    EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
}

TEST_F(CActionThreadRunTest, DriverShowsProgressAndDisposesOfTheFinishedThread)
{
    // 40 files of 100,000 bytes, 4 MB in all.
    for (int i = 0; i < 40; ++i)
        Write(Source("file" + std::to_string(i)), std::string(100000, 'p'));
    // Counted first, so the end can show the finished thread is gone.
    const std::size_t threadsBefore = LThread::CountThreads();
    int progressCalls = 0;
    int finishedCalls = 0;
    const ActionSettingsStruct settings = CloneSettings();
    auto* thread = new CActionThread(&settings);
    thread->mPause = true; // half a second at each end: the driver shows progress meanwhile
    // The test hands the new thread to RunToEnd and never deletes it; the count at the end shows
    // it was disposed of.
    UActionRun::RunToEnd(
        thread, [&](CActionThread&) { ++progressCalls; },
        [&](CActionThread& finished) {
            ++finishedCalls;
            EXPECT_TRUE(finished.ThreadFinished());
            EXPECT_EQ(finished.mHeader.newFiles, 40u);
        });
    EXPECT_GE(progressCalls, 2);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(LThread::CountThreads(), threadsBefore);
}

TEST_F(CActionThreadRunTest, DiskFillingUpDuringACopyCancelsTheRunAndKeepsTheOldFile)
{
    Write(Source("big.bin"), BigContent());
    Write(Source("later.txt"), "after the big one");
    Write(Dest("big.bin"), "old");
    SetModificationTime(Dest("big.bin"), 1300000000);
    const ActionSettingsStruct settings = CloneSettings();
    bool filled = false;
    const RunResult result = RunThread(new CopyWatchingThread(&settings, [&](CActionThread&) {
        // Fill only on the first call; later calls just leave the flag set.
        if (!filled)
            FillVolume(Dest("filler"));
        filled = true;
    }));
    ASSERT_TRUE(filled) << "the copy never yielded";
    EXPECT_TRUE(result.diskFull);
    EXPECT_EQ(result.header.cancelled, 1);
    // The full disk is one error, logged against big.bin.
    EXPECT_EQ(result.header.errors, 1u);
    ASSERT_EQ(result.log.size(), 1u);
    EXPECT_EQ(result.log[0].name, "big.bin");
    EXPECT_EQ(Read(Dest("big.bin")), "old");
    // The run stopped at big.bin, so later.txt was never copied.
    EXPECT_FALSE(fs::exists(Dest("later.txt")));
    EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
}

TEST_F(CActionThreadRunTest, OwnersAreRepairedOnlyWithRootsRights)
{
    // Folders the user nobody owns, so that both runs can write.
    for (const fs::path& folder : {Source("src"), Dest("dst")}) {
        fs::create_directory(folder);
        ASSERT_EQ(chown(folder.c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    }
    Write(Source("src/file"), "x");
    ASSERT_EQ(chown(Source("src/file").c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    const std::string resources = (testsupport::PackagePath() / "Contents/Resources").string();
    // The probe gets the source, the destination and the package's resources; its output ends with
    // repair, new and error counts.
    const std::vector<std::string> probe = {ACTION_PROBE, Source("src").string(), Dest("dst").string(), resources};

    // First as nobody: the file is new at the destination and no owner is repaired.
    const testsupport::ProcessResult unprivileged = testsupport::RunProcess(testsupport::AsNobody(probe));
    EXPECT_EQ(unprivileged.exitStatus, 0) << unprivileged.output;
    // Sanitizer builds may add warnings of their own before the answer.
    EXPECT_THAT(unprivileged.output, testing::EndsWith("repair 0 new 1 errors 0\n"));
    EXPECT_EQ(Read(Dest("dst/file")), "x");

    // Then as the test's own user, which the chown calls above require to be root: the file is
    // already there, so nothing is new, and one owner is repaired.
    const testsupport::ProcessResult root = testsupport::RunProcess(probe);
    EXPECT_THAT(root.output, testing::EndsWith("repair 1 new 0 errors 0\n"));
}

TEST_F(CActionThreadRunTest, ItemsMerelyNamedLostAndFoundAreCopiedExceptIntoAVolumesRoot)
{
    Write(Source("tree/lost+found/kept.txt"), "an ordinary folder of that name");
    Write(Source("flat/lost+found"), "an ordinary file of that name");
    for (const char* folder : {"tree", "flat"})
        Write(Source(folder) / "other.txt", "beside it");
    // The destination's own lost+found at its root, holding one recovered item that every case
    // must leave alone.
    Write(Dest("lost+found/#12"), "recovered at the destination");
    struct Case {
        const char* source;
        const char* destination; // "" for the volume's root
        std::vector<LogLine> failures;
    };
    // Into a subfolder the folder is copied; into the volume's root the folder and the file alike
    // fail to be made, each logged at level 0.
    const Case cases[] = {
        {"tree", "copy", {}},
        {"tree", "", {{0, true, CActionThread::kMakeItemClass, "lost+found"}}},
        {"flat", "", {{0, false, CActionThread::kMakeItemClass, "lost+found"}}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.source) + " into \"" + c.destination + "\"";
        const fs::path destination = Dest(c.destination);
        fs::create_directories(destination);
        ActionSettingsStruct settings = CloneSettings();
        settings.source = SpecOf(Source(c.source));
        // An empty destination keeps CloneSettings' destination, the volume's root as the case
        // says.
        if (c.destination[0] != 0)
            settings.destination = SpecOf(destination);
        const RunResult result = Run(settings);
        EXPECT_EQ(result.header.errors, c.failures.size()) << name;
        EXPECT_EQ(result.log, c.failures) << name;
        EXPECT_EQ(Read(destination / "other.txt"), "beside it") << name;
        if (c.failures.empty()) {
            EXPECT_EQ(Read(destination / "lost+found/kept.txt"), "an ordinary folder of that name") << name;
        }
        // The destination's lost+found still holds exactly one entry, #12, after each case.
        EXPECT_EQ(std::distance(fs::directory_iterator(Dest("lost+found")), {}), 1) << name;
        EXPECT_EQ(Read(Dest("lost+found/#12")), "recovered at the destination") << name;
    }
}

TEST_F(CActionThreadRunTest, SourceItemsBeyondTheLongestPathAreFailuresAndTheirNeighboursAreCopied)
{
    // 24 folders with 200-byte names, made through descriptors because the full path goes beyond
    // what one path can reach; the reads below expect z.txt in each folder.
    const std::string name(200, 'd');
    fileobjecttest::MakeChainThroughDescriptors(Source(""), name, 24);

    const RunResult result = Run(CloneSettings());
    // Down to the last folder whose own path the kernel takes, everything is copied.
    fs::path reached;
    int failing = 0;
    // Counts the folders whose source path fits under PATH_MAX; the z.txt of each such level must
    // be copied.
    for (; Source((reached / name).string()).string().size() < PATH_MAX; ++failing) {
        EXPECT_EQ(Read(Dest((reached / "z.txt").string())), "z") << failing;
        reached /= name;
    }
    EXPECT_EQ(Read(Dest((reached / "z.txt").string())), "z") << "beside the folder beyond reach";
    EXPECT_EQ(result.header.errors, 1u);
    // Logged under its path, by the name that reaches it in the catalog.
    ASSERT_EQ(result.log.size(), std::size_t(failing + 1));
    for (int level = 0; level < failing; ++level)
        EXPECT_EQ(result.log[level], (LogLine{level, true, 0, name}));
    const LogLine failure = result.log.back();
    EXPECT_EQ(failure.level, failing);
    EXPECT_EQ(failure.errorClass, CCopyFileThread::kSourceClass);
    // Only the start of the name is checked.
    EXPECT_TRUE(failure.name.starts_with("ddd")) << failure;
}
