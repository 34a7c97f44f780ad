/*
 * Tests CCompareThread, which walks two folders and adds one record to a CCompareList for each
 * item it reports. The Compare helper runs the thread with Yield until it finishes, reads its end
 * error, resumes it once more so it ends, and turns the list's records into Reported values for
 * EXPECT_EQ. HookedList lets a test act on each record at the moment the walk adds it, which the
 * unmount test uses to remove a volume mid-walk.
 */
#include <sys/mount.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CCompareList.h"
#include "engine/CCompareThread.h"
#include "platform/LThread.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/filesystem/FileObjectTestSupport.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

// A plain copy of the record fields the tests compare; the defaulted == compares all four.
struct Reported {
    int level;
    bool isFolder;
    UInt8 differences;
    std::string name;
    bool operator==(const Reported&) const = default;
};

// Lets gtest print a mismatched record in readable form.
std::ostream& operator<<(std::ostream& out, const Reported& r)
{
    return out << "{" << r.level << (r.isFolder ? " folder " : " file ") << int(r.differences) << " " << r.name << "}";
}

// Keeps the records, and runs the test's hook on each as the walk reports it.
class HookedList : public CCompareList {
public:
    // The base list stores the record before the hook runs, so the record is kept even when the
    // hook disturbs the walk.
    void AddItem(const CompareStruct& record) override
    {
        CCompareList::AddItem(record);
        if (mHook)
            mHook(record);
    }
    std::function<void(const CompareStruct&)> mHook;
};

class CCompareThreadTest : public TwoFoldersTest {
protected:
    // Compares the two folders to the end, as the command line does.
    std::vector<Reported> Compare(SInt16 firstVRefNum, SInt32 firstID, SInt16 secondVRefNum, SInt32 secondID,
                                  HookedList& list, OSErr* endError = nullptr)
    {
        auto* thread = new CCompareThread(firstVRefNum, firstID, secondVRefNum, secondID, &list);
        thread->Resume();
        while (!thread->ThreadFinished())
            LThread::Yield();
        if (endError)
            *endError = thread->mEndError;
        thread->Resume();
        LThread::Yield();
        std::vector<Reported> reported;
        // The list is numbered from 1 to GetCount inclusive.
        for (long i = 1; i <= list.GetCount(); ++i) {
            const CompareStruct item = list.GetItem(i);
            reported.push_back({item.level, item.isFolder != 0, item.differences, Text(item.name)});
        }
        return reported;
    }

    // "source" with "dest".
    std::vector<Reported> Compare()
    {
        HookedList list;
        return Compare(mVRefNum, mSourceID, mVRefNum, mDestID, list);
    }
};

// Only items that differ, and the folders leading to them, are reported, in walk order. First come
// the 100 nested "l" folders with no flags of their own, then "only" at level 100 and its file at
// 101, both only on the first side. "same.txt" matches on both sides and is absent. The size
// difference comes last and is checked on its own.
TEST_F(CCompareThreadTest, DifferencesAHundredLevelsDownAreFound)
{
    constexpr int kDepth = 100;
    std::filesystem::path folder;
    for (int level = 0; level < kDepth; ++level)
        folder /= "l";
    std::filesystem::create_directories(*this / "source" / folder / "only");
    std::filesystem::create_directories(*this / "dest" / folder);
    for (const char* side : {"source", "dest"})
        WriteText(*this / side / folder / "same.txt", "same");
    WriteText(*this / "source" / folder / "size.txt", "longer at the source");
    WriteText(*this / "dest" / folder / "size.txt", "short");
    WriteText(*this / "source" / folder / "only/first.txt", "only in the first");

    std::vector<Reported> expected;
    for (int level = 0; level < kDepth; ++level)
        expected.push_back({level, true, 0, "l"});
    expected.push_back({kDepth, true, kOnlyOnFirst, "only"});
    expected.push_back({kDepth + 1, false, kOnlyOnFirst, "first.txt"});
    std::vector<Reported> reported = Compare();
    ASSERT_FALSE(reported.empty());
    // The dates of the two files may differ as well: only the size is certain.
    const Reported size = reported.back();
    reported.pop_back();
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(size.level, kDepth);
    EXPECT_EQ(size.name, "size.txt");
    EXPECT_TRUE(size.differences & kSizeDiffers) << size;
}

TEST_F(CCompareThreadTest, AFolderDeeperThanARecordGoesIsReportedAsNotCompared)
{
    // Levels 0 to kDeepestCompareLevel fit a record; the folder at the deepest is not entered.
    constexpr int kDepth = kDeepestCompareLevel + 10;
    std::filesystem::path folder;
    for (int level = 0; level < kDepth; ++level)
        folder /= "l";
    std::filesystem::create_directories(*this / "source" / folder);
    std::filesystem::create_directories(*this / "dest" / folder);
    WriteText(*this / "source" / folder / "only.txt", "below what a record holds");

    std::vector<Reported> expected;
    // For a kDeepestCompareLevel of N, this gives N plain folder records and one kNotCompared
    // record, N+1 in all; only.txt never appears.
    for (int level = 0; level < kDeepestCompareLevel; ++level)
        expected.push_back({level, true, 0, "l"});
    expected.push_back({int(kDeepestCompareLevel), true, kNotCompared, "l"});
    EXPECT_EQ(Compare(), expected);
}

// The second side is the root of a loop volume. The hook detaches that volume at the first record,
// so the walk ends with nsvErr and the list holds only folder "a", at level 0 with no flags.
TEST_F(CCompareThreadTest, AVolumeThatGoesAwayEndsTheWalkWithWhatItFound)
{
    testsupport::LoopVolume second(Label("C"));
    const SInt16 secondVRefNum = VolumeOf(second);
    for (const char* name : {"a", "b", "c"}) {
        std::filesystem::create_directories(*this / "source" / name);
        WriteText(*this / "source" / name / "f", "first");
        std::filesystem::create_directories(second / name);
        WriteText(second / name / "f", "second, longer");
    }
    HookedList list;
    // The second volume goes as soon as the first folder is reported.
    list.mHook = [&second](const CompareStruct&) {
        // MNT_DETACH unmounts at once even while the volume is in use; a failure is recorded
        // without stopping the walk.
        if (umount2(second.MountPoint().c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "cannot unmount " << second.MountPoint();
    };
    OSErr endError = noErr;
    const std::vector<Reported> reported = Compare(mVRefNum, mSourceID, secondVRefNum, fsRtDirID, list, &endError);
    EXPECT_EQ(endError, nsvErr);
    EXPECT_EQ(reported, (std::vector<Reported>{{0, true, 0, "a"}})) << "items read after the volume went were reported";
}

} // namespace
