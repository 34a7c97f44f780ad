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

struct Reported {
    int level;
    bool isFolder;
    UInt8 differences;
    std::string name;
    bool operator==(const Reported&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reported& r)
{
    return out << "{" << r.level << (r.isFolder ? " folder " : " file ") << int(r.differences) << " " << r.name << "}";
}

class CCompareThreadTest : public TwoFoldersTest {
protected:
    // Compares "source" with "dest" to the end, as the command line does.
    std::vector<Reported> Compare()
    {
        CCompareList list;
        auto* thread = new CCompareThread(mVRefNum, mSourceID, mVRefNum, mDestID, &list);
        thread->Resume();
        while (!thread->ThreadFinished())
            LThread::Yield();
        thread->Resume();
        LThread::Yield();
        std::vector<Reported> reported;
        for (long i = 1; i <= list.GetCount(); ++i) {
            const CompareStruct item = list.GetItem(i);
            reported.push_back({item.level, item.isFolder != 0, item.differences, Text(item.name)});
        }
        return reported;
    }
};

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

} // namespace
