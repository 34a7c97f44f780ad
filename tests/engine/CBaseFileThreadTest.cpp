/*
 * Tests the shared steps of CBaseFileThread through Action, a subclass whose file work is a lambda
 * the test sets and whose free space and needed size a test can override. Most tests build an
 * action on the fixture's source and dest folders, run ExecuteAction with or without a walker,
 * then read mError, mErrorClass, the count of error steps and whether the temporary file in dest
 * survived. Other tests call single steps directly: DeleteTemporaryFile,
 * CheckIfSpecialMacOSXSystemFile, CheckVolumeSize with faked and real free space, and YieldSelf
 * inside a cooperative walker thread.
 */
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "engine/CBaseFileThread.h"
#include "engine/CBaseThread.h"
#include "platform/DateTimeUtils.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/engine/WorkThread.h"
#include "tests/filesystem/FileObjectTestSupport.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

// The name of the temporary file the tests expect the base class to handle in the destination
// folder; the work lambdas write a file of this name so the tests can see whether the action keeps
// it or removes it.
const std::string kTemporaryName = "QOREVTemporaryFile1247853912Zx";

// An action whose work the test gives.
class Action : public CBaseFileThread {
public:
    // Both sides are given as a volume reference and a folder ID, and the item name is wrapped in
    // a PString for the base class.
    Action(SInt16 srcVRefNum, SInt32 srcDirID, const std::string& name, SInt16 dstVRefNum, SInt32 dstDirID)
        : CBaseFileThread(srcVRefNum, srcDirID, PString(name), dstVRefNum, dstDirID)
    {
    }
    // An action whose mWork is empty does nothing of its own, so its result comes from the base
    // class's steps alone.
    void DoFileAction() override
    {
        if (mWork)
            mWork(*this);
    }
    // Counts calls so a test can tell whether the error step ran; the tests expect one call for a
    // run that ends with mError set.
    void DoIfError() override { ++mErrorCalls; }
    // When mFreeKB holds a value, the volume is never asked; an empty optional keeps the base
    // class's reading, which the real-volume tests rely on.
    UInt32 GetFreeSize(SInt16 vRefNum) override
    {
        return mFreeKB ? *mFreeKB : CBaseFileThread::GetFreeSize(vRefNum);
    }
    // A nonzero mCalculatedKB replaces the base estimate in mNeededKB. Zero, the default, lets the
    // base class calculate it, so the size test can give a need smaller than the item's own size.
    void CalcDestFileSize() override
    {
        if (mCalculatedKB)
            mNeededKB = mCalculatedKB;
        else
            CBaseFileThread::CalcDestFileSize();
    }

    // The size test expects 3 here for a 2049-byte file: one whole kilobyte is counted for the
    // single byte past 2048.
    UInt32 SizeKB() const { return mSizeKB; }
    std::function<void(Action&)> mWork;
    std::optional<UInt32> mFreeKB;
    UInt32 mCalculatedKB = 0;
    int mErrorCalls = 0;
};

class CBaseFileThreadTest : public TwoFoldersTest {
protected:
    // Both sides lie on the fixture's one volume. The action is returned by value, so each call
    // gives an independent action with its own error state.
    Action ActionOn(const std::string& name, SInt32 srcDirID, SInt32 dstDirID)
    {
        return Action(mVRefNum, srcDirID, name, mVRefNum, dstDirID);
    }
};

// An exception from the work must end in an error result and take the half-written temporary file
// with it. If the work set mError before throwing, that error stands and the class stays 0;
// otherwise the test expects ioErr in class 1.
TEST_F(CBaseFileThreadTest, ThrowingActionEndsWithIoErrClassOneAndNoTemporaryFile)
{
    WriteText(*this / "source/file", "x");
    struct Case {
        const char* what;
        OSErr setBeforeThrow;
        OSErr expected;
        SInt16 expectedClass;
    };
    const Case cases[] = {
        {"an exception alone", noErr, ioErr, 1},
        {"an error the action had set stays", dskFulErr, dskFulErr, 0},
    };
    // Each case gets a fresh action, so one case's mError cannot decide the next.
    for (const Case& c : cases) {
        Action action = ActionOn("file", mSourceID, mDestID);
        action.mWork = [&](Action& self) {
            WriteText(*this / "dest" / kTemporaryName, "half a copy");
            self.mError = c.setBeforeThrow;
            throw std::runtime_error("copy failed");
        };
        // With no walker, no progress counter and no third argument, the action runs inline on the
        // test's own stack.
        action.ExecuteAction(nullptr, nullptr, nullptr);
        EXPECT_EQ(action.mError, c.expected) << c.what;
        EXPECT_EQ(action.mErrorClass, c.expectedClass) << c.what;
        EXPECT_FALSE(std::filesystem::exists(*this / "dest" / kTemporaryName)) << c.what;
    }
}

// A run that ends with noErr keeps the temporary file and never calls DoIfError. The second run
// reuses the action while that file still exists. It only sets fnfErr and does not throw, yet the
// error step runs once and the file goes, so an error result alone triggers the clean-up.
TEST_F(CBaseFileThreadTest, SuccessfulActionKeepsItsTemporaryFileAndSkipsTheErrorStep)
{
    Action action = ActionOn("file", mSourceID, mDestID);
    action.mWork = [&](Action&) { WriteText(*this / "dest" / kTemporaryName, "copy"); };
    action.ExecuteAction(nullptr, nullptr, nullptr);
    EXPECT_EQ(action.mError, noErr);
    EXPECT_EQ(action.mErrorCalls, 0);
    EXPECT_TRUE(std::filesystem::exists(*this / "dest" / kTemporaryName));

    action.mWork = [](Action& self) { self.mError = fnfErr; };
    action.ExecuteAction(nullptr, nullptr, nullptr);
    EXPECT_EQ(action.mErrorCalls, 1);
    EXPECT_FALSE(std::filesystem::exists(*this / "dest" / kTemporaryName));
}

// With no leftover present, DeleteTemporaryFile reports success, and a locked leftover in a
// writable folder is still removed. Only a locked folder makes it fail. Then it returns false with
// fBsyErr in class 1 and leaves the file where it is.
TEST_F(CBaseFileThreadTest, LeftoverTemporaryFileIsRemovedOrReported)
{
    Action action = ActionOn("file", mSourceID, mDestID);
    EXPECT_TRUE(action.DeleteTemporaryFile()) << "none there";
    WriteText(*this / "dest" / kTemporaryName, "leftover");
    Lock(*this / "dest" / kTemporaryName);
    EXPECT_TRUE(action.DeleteTemporaryFile());
    EXPECT_FALSE(std::filesystem::exists(*this / "dest" / kTemporaryName));

    // In a locked folder it can be neither deleted nor moved to the trash.
    WriteText(*this / "dest" / kTemporaryName, "leftover");
    Lock(*this / "dest");
    EXPECT_FALSE(action.DeleteTemporaryFile());
    Lock(*this / "dest", false);
    EXPECT_EQ(action.mError, fBsyErr);
    EXPECT_EQ(action.mErrorClass, 1);
    EXPECT_TRUE(std::filesystem::exists(*this / "dest" / kTemporaryName));
}

// An entry named ".vol", "dev" or "automount" becomes an empty folder when the source or the
// destination folder is the volume root. The match is case-sensitive and covers the whole name, so
// "Dev" and "devices" are not special, nor is a listed name when neither side is at the root. In
// these rows the new folder is invisible exactly when the source is at the root.
TEST_F(CBaseFileThreadTest, SpecialEntriesAtAVolumeRootBecomeEmptyFolders)
{
    struct Case {
        const char* name;
        bool sourceAtRoot;
        bool destAtRoot;
        bool special;
        bool invisible;
    };
    const Case cases[] = {
        {".vol", true, true, true, true},
        {"dev", true, false, true, true},
        {"automount", false, true, true, false},
        {"dev", false, false, false, false},
        {".vol", false, false, false, false},
        {"Dev", true, true, false, false},
        {"devices", true, true, false, false},
    };
    // Each case starts from an empty dest folder, so whether a folder of that name appears shows
    // the result of this case's call alone.
    for (const Case& c : cases) {
        std::filesystem::remove_all(*this / "dest");
        std::filesystem::remove_all(*this / c.name);
        std::filesystem::create_directories(*this / "dest");
        // fsRtDirID selects the volume root; otherwise the real ID of the dest folder is looked
        // up.
        const SInt32 dest = c.destAtRoot ? fsRtDirID : FolderID(*this / "dest");
        Action action = ActionOn(c.name, c.sourceAtRoot ? fsRtDirID : mSourceID, dest);
        const std::string what = std::string(c.name) + (c.sourceAtRoot ? " from the root" : "") +
                                 (c.destAtRoot ? " to the root" : "");
        EXPECT_EQ(action.CheckIfSpecialMacOSXSystemFile(), c.special) << what;
        // The folder is made on the destination side: at the mount point when that side is the
        // root, else inside dest.
        const auto made = (c.destAtRoot ? Volume().MountPoint() : *this / "dest") / c.name;
        EXPECT_EQ(std::filesystem::is_directory(made), c.special) << what;
        if (!c.special)
            continue;
        EXPECT_TRUE(std::filesystem::is_empty(made)) << what;
        // The catalog record of the folder that was made supplies its Finder flags, where
        // kIsInvisible is tested.
        CInfoPBRec pb;
        ASSERT_EQ(CatInfo(mVRefNum, dest, c.name, &pb), noErr) << what;
        EXPECT_EQ((pb.dirInfo.ioDrUsrWds.frFlags & kIsInvisible) != 0, c.invisible) << what;
        // A second call, made while the folder already exists, must still report the entry as
        // special rather than fail.
        EXPECT_TRUE(action.CheckIfSpecialMacOSXSystemFile()) << what << ": handled also when it exists";
    }
}

// The 2049-byte source counts as 3 KB. The check passes when the free space covers the item's
// size, or the calculated need when one is given. So 2 KB free fails against the 3 KB alone but
// passes against a calculated 2 KB, while 1 KB fails either way. A failure sets dskFulErr, and
// every case writes the destination volume's name, the last part of its mount point, to
// volumeName.
TEST_F(CBaseFileThreadTest, DestinationSizeCheckAcceptsExactlyEnoughRoom)
{
    WriteText(*this / "source/file", std::string(2049, 'x')); // 3 KB rounded up
    struct Case {
        const char* what;
        UInt32 freeKB;
        UInt32 calculatedKB;
        bool fits;
    };
    const Case cases[] = {
        {"exactly the item's size", 3, 0, true},
        {"one kilobyte short", 2, 0, false},
        {"short of the item, enough for what the copy needs", 2, 2, true},
        {"short of both", 1, 2, false},
    };
    for (const Case& c : cases) {
        Action action = ActionOn("file", mSourceID, mDestID);
        ASSERT_EQ(action.SizeKB(), 3u);
        action.mFreeKB = c.freeKB;
        action.mCalculatedKB = c.calculatedKB;
        // The buffer starts zeroed, so any name read from it afterwards comes only from
        // CheckVolumeSize.
        Str255 volumeName{};
        EXPECT_EQ(action.CheckVolumeSize(volumeName), c.fits) << c.what;
        EXPECT_EQ(action.mError, c.fits ? noErr : dskFulErr) << c.what;
        EXPECT_EQ(Text(volumeName), Volume().MountPoint().filename().string()) << c.what;
    }
    // A volume reference and folder ID of 0 give no destination: the check passes even with no
    // free space and with no buffer for the volume name.
    Action deletion(mVRefNum, mSourceID, "file", 0, 0);
    deletion.mFreeKB = 0;
    EXPECT_TRUE(deletion.CheckVolumeSize(nullptr)) << "no destination, nothing to fit";
}

// Free space is reported in kilobytes, so more than 1000 means the real volume has at least about
// a megabyte left.
TEST_F(CBaseFileThreadTest, RealVolumeHasRoomForASmallFile)
{
    WriteText(*this / "source/file", "small");
    Action action = ActionOn("file", mSourceID, mDestID);
    EXPECT_TRUE(action.CheckDestVolumeSize(mVRefNum, nullptr));
    EXPECT_GT(action.GetFreeSize(mVRefNum), 1000u);
}

// Between two reads of the volume the check goes by an estimate; one that falls short
// is read again, so a copy is never refused for space that was freed meanwhile.
TEST_F(CBaseFileThreadTest, RoomCheckRefusesOnlyWhatTheVolumeItselfLacks)
{
    // A 1-byte file fits in the few blocks left, and a 1 MB file does not fit in 128 KB.
    WriteText(*this / "source/small", "s");
    WriteText(*this / "source/large", std::string(1024 * 1024, 'l'));
    const auto filler = *this / "filler";
    struct statvfs volume {};
    ASSERT_EQ(statvfs(filler.parent_path().c_str(), &volume), 0);
    const off_t leftBytes = 128 * 1024;
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // f_bavail times f_frsize is the space open to an unprivileged writer. Allocating all of it
    // but 128 KB leaves 128 KB free: a volume with 10 MB free gets a filler of 10 MB less 128 KB.
    ASSERT_EQ(posix_fallocate(fd, 0, off_t(volume.f_bavail * volume.f_frsize) - leftBytes), 0);
    close(fd);

    EXPECT_TRUE(ActionOn("small", mSourceID, mDestID).CheckVolumeSize(nullptr)) << "a few blocks are left";
    Action refused = ActionOn("large", mSourceID, mDestID);
    EXPECT_FALSE(refused.CheckVolumeSize(nullptr)) << "the volume is full";
    EXPECT_EQ(refused.mError, dskFulErr);

    std::filesystem::remove(filler);
    Action accepted = ActionOn("large", mSourceID, mDestID);
    EXPECT_TRUE(accepted.CheckVolumeSize(nullptr)) << "the space was freed since the last read";
    EXPECT_EQ(accepted.mError, noErr);
}

// A bare CBaseThread that the test below never runs; it only passes the thread to ExecuteAction as
// the walker and cancels it.
class IdleThread : public CBaseThread {
};

// The exception is thrown and caught on the walker's own stack; the walk goes on.
TEST_F(CBaseFileThreadTest, ActionOnAWalkingThreadEndsThereAndTheWalkGoesOn)
{
    // The work yields to its walker, which ends the walker's turn mid-action, and then throws. The
    // test expects ioErr in class 1 and walkedOn set once the walker has finished.
    Action action = ActionOn("file", mSourceID, mDestID);
    action.mWork = [](Action& self) {
        self.YieldSelf();
        throw std::runtime_error("lost the source");
    };
    bool walkedOn = false;
    auto* walker = new WorkThread([&](WorkThread& self) {
        UInt32 progress = 0;
        action.ExecuteAction(&self, &progress, nullptr);
        walkedOn = true;
    });
    walker->Resume();
    // The walker runs only when the test thread yields, so each poll yields before it checks.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        LThread::Yield();
        return walker->ThreadFinished();
    }));
    EXPECT_TRUE(walkedOn);
    EXPECT_EQ(action.mError, ioErr);
    EXPECT_EQ(action.mErrorClass, 1);
    // A finished thread stays counted until its owner resumes it again; this Resume and Yield let
    // it end, so no thread is left.
    walker->Resume();
    LThread::Yield();
    EXPECT_EQ(LThread::CountThreads(), 0u);
}

// The clock is held at tick 1000 so real time does not decide the yields. After mDoneBytes is set
// to 1025 and the work yields, the test expects the caller's progress to go from 7 to 9. The first
// yield returns false; once the walker is cancelled, the next returns true, which tells the work
// to stop.
TEST_F(CBaseFileThreadTest, YieldPublishesProgressAndAnswersCancellation)
{
    SetTickCountForTesting(1000);
    IdleThread walker;
    UInt32 progress = 7;
    Action action = ActionOn("file", mSourceID, mDestID);
    std::vector<bool> stops;
    action.mWork = [&](Action& self) {
        self.mDoneBytes = 1025;
        stops.push_back(self.YieldSelf());
        walker.CancelThread();
        stops.push_back(self.YieldSelf());
    };
    action.ExecuteAction(&walker, &progress, nullptr);
    SetTickCountForTesting(std::nullopt);
    EXPECT_EQ(progress, 7u + 2u);
    EXPECT_EQ(stops, (std::vector<bool>{false, true}));

    // Without a walker there is nothing to cancel, so YieldSelf returns false.
    Action alone = ActionOn("file", mSourceID, mDestID);
    alone.mWork = [&](Action& self) { stops.push_back(self.YieldSelf()); };
    alone.ExecuteAction(nullptr, nullptr, nullptr);
    EXPECT_FALSE(stops.back()) << "without a walker nothing stops it";
}

} // namespace
