// The action run's log, its report file, a full destination and series backups.

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/CDeleteFolder.h"
#include "engine/UReportFile.h"
#include "platform/DateTimeUtils.h"
#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

// The source volume gets 64 megabytes, room for the 20 MB file and the three 4.5 MB series files
// below.
class CActionThreadReportTest : public ActionRunTest {
protected:
    int SourceMegabytes() const override { return 64; }

    // The report file at `path`, decoded.
    static UReportFile::DecodeResult ReadReport(const fs::path& path, ReportHeaderStruct* header,
                                                std::vector<LogLine>* lines = nullptr)
    {
        // The whole file is read and decoded into the given header and a fresh log; the lines are
        // converted only when asked for, and callers assert kOK before trusting either.
        const std::string bytes = Read(path);
        std::unique_ptr<CListStructs> log(UReportFile::NewLog());
        const auto result = UReportFile::Decode(
            std::span(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()), header, log.get());
        if (lines)
            *lines = LogLines(*log);
        return result;
    }

    // A thread that is never started, aimed at the destination root, for its log alone.
    std::unique_ptr<CActionThread> IdleThread()
    {
        const ActionSettingsStruct settings = CloneSettings();
        auto thread = std::make_unique<CActionThread>(&settings);
        // Report writing is on and the report's folder is the destination root, so
        // UpdateReportFile writes where Dest(kReportName) finds it.
        thread->mWriteReport = true;
        thread->mSourceVRefNum = mVRefNum;
        thread->mDestVRefNum = mDestVRefNum;
        thread->mDestDirID[0] = fsRtDirID;
        return thread;
    }
};

} // namespace

TEST_F(CActionThreadReportTest, LogKeepsOnlyThePathsToFailures)
{
    // A locked destination folder refuses the new files copied into it.
    for (const char* path : {"a/b/c/bad", "a/x/bad1", "a/y/fine", "a/z/bad2", "later/fine"})
        Write(Source(path), "x");
    // Each locked folder refuses the file copied into it, three failures in all, while a/y and
    // later stay writable.
    for (const char* path : {"a/b/c", "a/x", "a/z"}) {
        fs::create_directories(Dest(path));
        fileobjecttest::Lock(Dest(path));
    }
    const RunResult result = Run(CloneSettings());
    for (const char* path : {"a/b/c", "a/x", "a/z"})
        fileobjecttest::Lock(Dest(path), false);

    // Eight lines: each failure comes with the folders on its path not yet logged, one level
    // deeper each. bad gives a 0, b 1, c 2, bad 3; bad1 then adds only x 1 and bad1 2, since a is
    // already there. a/y and later hold no failure and never appear.
    ASSERT_EQ(result.log.size(), 8u);
    // All three failures share one class, taken from the first so the expectation need not know
    // its value.
    const int errorClass = result.log[3].errorClass;
    EXPECT_NE(errorClass, 0);
    EXPECT_EQ(result.log, (std::vector<LogLine>{{0, true, 0, "a"},
                                                {1, true, 0, "b"},
                                                {2, true, 0, "c"},
                                                {3, false, errorClass, "bad"},
                                                {1, true, 0, "x"},
                                                {2, false, errorClass, "bad1"},
                                                {1, true, 0, "z"},
                                                {2, false, errorClass, "bad2"}}));
    EXPECT_EQ(result.header.errors, 3u);
    EXPECT_TRUE(fs::exists(Dest("a/y/fine")));
    EXPECT_TRUE(fs::exists(Dest("later/fine")));

    ReportHeaderStruct header;
    std::vector<LogLine> lines;
    // The report on the destination holds the same lines as the run's log, with the run marked
    // finished.
    ASSERT_EQ(ReadReport(Dest(kReportName), &header, &lines), UReportFile::DecodeResult::kOK);
    EXPECT_EQ(lines, result.log);
    EXPECT_EQ(header.errors, 3u);
    EXPECT_EQ(header.finished, 1);
}

// Immutable folders at the destination keep what the run deletes from them: a file of
// a folder both sides have, and the content of a folder only the destination has.
TEST_F(CActionThreadReportTest, DeletionsThatFailAreErrorsWithTheItemsThatStayed)
{
    fs::create_directories(Source("kept"));
    Write(Source("other.txt"), "x");
    Write(Dest("kept/extra.txt"), "x");
    Write(Dest("lone.txt"), "x");
    Write(Dest("old/gone.txt"), "x");
    Write(Dest("old/stuck/file"), "x");
    for (const char* path : {"kept", "old/stuck"})
        fileobjecttest::Lock(Dest(path));
    const RunResult result = Run(CloneSettings());
    for (const char* path : {"kept", "old/stuck"})
        fileobjecttest::Lock(Dest(path), false);

    // kept exists on both sides, so its line only leads to the failed file and carries class 0;
    // old and stuck exist only at the destination and could not be deleted, so their own lines
    // carry the delete class. Only the two files that stayed count as errors.
    const int deleteClass = CDeleteFolder::kDeleteClass;
    EXPECT_EQ(result.log, (std::vector<LogLine>{{0, true, 0, "kept"},
                                                {1, false, deleteClass, "extra.txt"},
                                                {0, true, deleteClass, "old"},
                                                {1, true, deleteClass, "stuck"},
                                                {2, false, deleteClass, "file"}}));
    EXPECT_EQ(result.header.errors, 2u);
    EXPECT_EQ(result.header.deletedFiles, 2u); // lone.txt and old/gone.txt
    for (const char* path : {"kept/extra.txt", "old/stuck/file"})
        EXPECT_TRUE(fs::exists(Dest(path))) << path;
    for (const char* path : {"lone.txt", "old/gone.txt"})
        EXPECT_FALSE(fs::exists(Dest(path))) << path;

    ReportHeaderStruct header;
    std::vector<LogLine> lines;
    ASSERT_EQ(ReadReport(Dest(kReportName), &header, &lines), UReportFile::DecodeResult::kOK);
    EXPECT_EQ(lines, result.log);
    EXPECT_EQ(header.errors, 2u);
    EXPECT_EQ(header.deletedFiles, 2u);
}

TEST_F(CActionThreadReportTest, RunWithoutFailuresEndsWithAnEmptyLogAndAllCounts)
{
    Write(Source("a/b/new"), "x");
    Write(Source("a/changed"), "new");
    Write(Dest("a/changed"), "old");
    // An older date on the destination's copy, so a/changed counts as replaced rather than
    // unchanged.
    SetModificationTime(Dest("a/changed"), 1300000000);
    Write(Dest("a/gone"), "y");
    const RunResult result = Run(CloneSettings());
    EXPECT_TRUE(result.log.empty());
    ReportHeaderStruct header;
    std::vector<LogLine> lines;
    ASSERT_EQ(ReadReport(Dest(kReportName), &header, &lines), UReportFile::DecodeResult::kOK);
    EXPECT_TRUE(lines.empty());
    // The header names the source volume, not the destination the report lies on.
    EXPECT_EQ(header.vRefNum, mVRefNum);
    EXPECT_EQ(header.newFiles, 1u);
    EXPECT_EQ(header.replacedFiles, 1u);
    EXPECT_EQ(header.deletedFiles, 1u);
    // Two files handled, the new one and the replaced one; deleting a/gone counts only in
    // deletedFiles.
    EXPECT_EQ(header.filesHandled, 2u);
    EXPECT_EQ(header.kilobytesHandled, result.copiedKB);
    EXPECT_EQ(header.errors, 0u);
    EXPECT_EQ(header.finished, 1);
    EXPECT_EQ(header.cancelled, 0);
}

TEST_F(CActionThreadReportTest, EntriesWithinOneSecondRewriteTheReportOnce)
{
    // The clock stands still from here, so every entry below falls in one second until it is
    // moved.
    SetDateTimeForTesting(3000000000u);
    auto thread = IdleThread();
    thread->UpdateReportFile(mDestVRefNum, fsRtDirID);
    // A write gives the report a new inode or a new change time.
    auto signature = [&] {
        struct stat info {};
        lstat(Dest(kReportName).c_str(), &info);
        return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    };
    auto last = signature();
    ASSERT_TRUE(fs::exists(Dest(kReportName)));
    int writes = 0;
    auto add = [&](const char* name) {
        thread->AddToLog(PString(name), false, 2);
        const auto now = signature();
        writes += now != last ? 1 : 0;
        last = now;
    };
    for (int i = 0; i < 20; ++i)
        add("same second");
    // Twenty entries in one frozen second rewrite the report once in all, not once per entry.
    EXPECT_EQ(writes, 1);
    SetDateTimeForTesting(3000000001u);
    add("next second");
    add("next second again");
    // One second later, two more entries cause just one more write.
    EXPECT_EQ(writes, 2);
    SetDateTimeForTesting(std::nullopt);

    ReportHeaderStruct header;
    std::vector<LogLine> lines;
    ASSERT_EQ(ReadReport(Dest(kReportName), &header, &lines), UReportFile::DecodeResult::kOK);
    // Twenty-one lines: the write in the new second came with its first entry, so the twenty
    // earlier entries and that one are in the file, while the last is only in memory.
    EXPECT_EQ(lines.size(), 21u) << "the file holds the log as it was at the last write";
}

TEST_F(CActionThreadReportTest, LogEntryKeepsTheLowEightBitsOfTheClass)
{
    auto thread = IdleThread();
    thread->mLevel = 2;
    // Only the low byte of 0x0305 is kept, so the entry's class is 5, at the thread's level 2.
    thread->AddToLog(PString("file"), false, 0x0305);
    EXPECT_EQ(LogLines(*thread->mLog), (std::vector<LogLine>{{2, false, 5, "file"}}));
}

TEST_F(CActionThreadReportTest, ReportRewriteOnAFullDiskKeepsThePreviousReport)
{
    auto thread = IdleThread();
    thread->UpdateReportFile(mDestVRefNum, fsRtDirID);
    const std::string before = Read(Dest(kReportName));
    // FillVolume leaves no room, so the larger report that follows cannot be written.
    FillVolume(Dest("filler"));
    // A log that needs more room than the old report took.
    thread->mLevel = 1;
    // A hundred entries with a 200-character name need far more room than the report of the empty
    // log took.
    const LogEntryStruct entry = UReportFile::MakeLogEntry(PString(std::string(200, 'n')), 1, false, 1);
    for (int i = 0; i < 100; ++i)
        thread->mLog->AddStructToList(&entry, entry.length);
    thread->UpdateReportFile(mDestVRefNum, fsRtDirID);
    // The failed rewrite leaves the previous report byte for byte, and its temporary file does not
    // remain.
    EXPECT_EQ(Read(Dest(kReportName)), before);
    EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
}

TEST_F(CActionThreadReportTest, FolderOfTheReportsNameIsNeverReplaced)
{
    Write(Dest(std::string(kReportName) + "/kept"), "the user's own");
    auto thread = IdleThread();
    thread->UpdateReportFile(mDestVRefNum, fsRtDirID);
    // UpdateReportFile leaves the folder and its content as they were, and no temporary file stays
    // behind.
    EXPECT_EQ(Read(Dest(std::string(kReportName) + "/kept")), "the user's own");
    EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
}

TEST_F(CActionThreadReportTest, FullDestinationCancelsTheRunAndLosesNothing)
{
    struct Case {
        const char* name;
        bool withAlert;
    };
    for (const Case& c : {Case{"without an alert", false}, Case{"with the application's alert", true}}) {
        SCOPED_TRACE(c.name);
        Write(Source("a.txt"), "same");
        Write(Dest("a.txt"), "same");
        // Same content and time on both sides, so a.txt is unchanged and must survive the cancel.
        SetModificationTime(Source("a.txt"), 1300000000);
        SetModificationTime(Dest("a.txt"), 1300000000);
        // The run is expected to find the destination full while copying big.bin, which replaces a
        // three-byte old copy.
        Write(Source("big.bin"), std::string(20 * 1024 * 1024, 'b'));
        Write(Dest("big.bin"), "old");
        SetModificationTime(Dest("big.bin"), 1300000000);
        Write(Source("z.txt"), "after the big one");

        // Static, so the captureless lambda, which must convert to a plain function pointer, can
        // still record each alert.
        static std::vector<std::string> alerts;
        alerts.clear();
        void (*alert)(ConstStr255Param, CBaseThread*) = [](ConstStr255Param volume, CBaseThread*) {
            alerts.push_back(filestest::Text(volume));
        };
        CActionThread::sDiskFullAlertHook = c.withAlert ? alert : nullptr;
        const RunResult result = Run(CloneSettings());
        // The hook is reset right after the run so it never reaches another test.
        CActionThread::sDiskFullAlertHook = nullptr;

        EXPECT_TRUE(result.diskFull);
        EXPECT_EQ(result.header.cancelled, 1);
        EXPECT_EQ(result.header.finished, 1);
        EXPECT_EQ(alerts.size(), c.withAlert ? 1u : 0u);
        if (c.withAlert) {
            // The alert names the full volume, whose name is its mount point's folder name here.
            EXPECT_EQ(alerts.front(), mDest->MountPoint().filename().string());
        }
        EXPECT_EQ(Read(Dest("a.txt")), "same");
        // The old big.bin stays whole because the cancelled replacement did not destroy it, and
        // z.txt, after it, was never copied.
        EXPECT_EQ(Read(Dest("big.bin")), "old");
        EXPECT_FALSE(fs::exists(Dest("z.txt")));
        EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
        ReportHeaderStruct header;
        ASSERT_EQ(ReadReport(Dest(kReportName), &header), UReportFile::DecodeResult::kOK);
        EXPECT_EQ(header.cancelled, 1);
        EXPECT_EQ(header.finished, 1);
    }
}

TEST_F(CActionThreadReportTest, SeriesBackupGoesOnOnTheNextVolume)
{
    // Each file is 4608 KiB, 4.5 MiB; the destination takes a and b, and c has to go onto the next
    // volume.
    const std::string content(4608 * 1024, 's');
    for (const char* path : {"data/a", "data/b", "data/c"})
        Write(Source(path), content);
    const auto next = NewVolume("E", 16);
    const SInt16 nextVRefNum = filestest::VolumeOf(*next);
    ActionSettingsStruct settings = CloneSettings();
    settings.cloneAction = ActionSettingsStruct::kSeriesBackup;
    int waits = 0;
    // The callback is given the running thread; once the thread waits for a volume, the test
    // checks for open files on the full one and hands over the next.
    const RunResult result = Run(settings, {}, [&](CActionThread& thread) {
        if (!thread.mWaitingForVolume)
            return;
        ++waits;
        // Nothing keeps the full volume from being ejected.
        const std::string full = mDest->MountPoint().string() + "/";
        for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            // The trailing slash on both sides keeps a descriptor on a sibling path that merely
            // starts with the same letters from matching the full volume.
            const std::string target = fs::read_symlink(fd.path(), error).string() + "/";
            EXPECT_FALSE(target.starts_with(full)) << target << " is held open";
        }
        // A new destination with the flag cleared lets the waiting run go on.
        thread.mSettings.destination = VolumeSpec(nextVRefNum);
        thread.mWaitingForVolume = false;
    });
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(result.diskFull);
    EXPECT_EQ(result.header.cancelled, 0);
    EXPECT_EQ(result.header.errors, 0u);
    EXPECT_EQ(result.header.newFiles, 3u);
    EXPECT_TRUE(fs::exists(Dest("data/a")));
    EXPECT_TRUE(fs::exists(Dest("data/b")));
    // c lies whole on the next volume and not on the first, and the finished report is written
    // there.
    EXPECT_TRUE(Read(*next / "data/c") == content);
    EXPECT_FALSE(fs::exists(Dest("data/c")));
    ReportHeaderStruct header;
    ASSERT_EQ(ReadReport(*next / kReportName, &header), UReportFile::DecodeResult::kOK);
    EXPECT_EQ(header.finished, 1);
}

// The next volume takes the user a dialog or a burn: the main thread must get its
// turns meanwhile, also while the clock does not move.
TEST_F(CActionThreadReportTest, SeriesBackupWaitingForAVolumeGivesTheMainThreadEveryTurn)
{
    const std::string content(4608 * 1024, 's');
    for (const char* path : {"data/a", "data/b", "data/c"})
        Write(Source(path), content);
    const auto next = NewVolume("W", 16);
    ActionSettingsStruct settings = CloneSettings();
    settings.cloneAction = ActionSettingsStruct::kSeriesBackup;
    // The thread is driven by hand here, yielding to it turn by turn, so each turn can be counted.
    auto* thread = new CActionThread(&settings);
    thread->Resume();
    int turns = 0;
    while (!thread->ThreadFinished()) {
        LThread::Yield();
        if (!thread->mWaitingForVolume)
            continue;
        // With the tick count frozen at its present value, the wait cannot rely on time passing;
        // it must still hand a turn back each time.
        SetTickCountForTesting(TickCount());
        // The next volume comes only on the third waiting turn, so three turns show the wait
        // yields again and again.
        if (++turns < 3)
            continue;
        SetTickCountForTesting(std::nullopt);
        thread->mSettings.destination = VolumeSpec(filestest::VolumeOf(*next));
        thread->mWaitingForVolume = false;
    }
    EXPECT_EQ(turns, 3);
    EXPECT_EQ(thread->mHeader.errors, 0u);
    thread->Resume();
    LThread::Yield();
    EXPECT_TRUE(Read(*next / "data/c") == content);
}

TEST_F(CActionThreadReportTest, SeriesBackupCancelledWhileWaitingStopsWithoutTheFullVolume)
{
    const std::string content(4608 * 1024, 's');
    for (const char* path : {"data/a", "data/b", "data/c"})
        Write(Source(path), content);
    ActionSettingsStruct settings = CloneSettings();
    settings.cloneAction = ActionSettingsStruct::kSeriesBackup;
    // The run is cancelled as soon as it waits for a volume, before any is supplied.
    const RunResult result = Run(settings, {}, [&](CActionThread& thread) {
        if (thread.mWaitingForVolume)
            thread.CancelThread();
    });
    EXPECT_EQ(result.header.cancelled, 1);
    // A cancel is no error and leaves no log line; a stays on the full volume, c never lands
    // there, and no temporary file remains.
    EXPECT_EQ(result.header.errors, 0u);
    EXPECT_TRUE(result.log.empty());
    EXPECT_TRUE(Read(Dest("data/a")) == content);
    EXPECT_FALSE(fs::exists(Dest("data/c")));
    EXPECT_FALSE(fs::exists(Dest(kTemporaryName)));
}
