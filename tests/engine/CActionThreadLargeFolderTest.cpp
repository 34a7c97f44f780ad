// A folder of more entries than 16 bits count is listed, copied and paired whole.

#include <fcntl.h>
#include <unistd.h>

#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;
namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 33000;

class CActionThreadLargeFolderTest : public ActionRunTest {
protected:
    // Room for the inodes: small ext4 volumes have one per 4 KB.
    int SourceMegabytes() const override { return 160; }
    int DestMegabytes() const override { return 160; }
};

} // namespace

TEST_F(CActionThreadLargeFolderTest, EveryEntryIsClonedAndARerunCopiesNothing)
{
    fs::create_directory(Source("flat"));
    for (int n = 0; n < kEntries; ++n) {
        const int fd = open(Source("flat/" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << n;
        close(fd);
    }
    Write(Source("flat/zzz-last"), "after the 16-bit index");

    const RunResult first = Run(CloneSettings());
    EXPECT_EQ(first.header.errors, 0u);
    EXPECT_EQ(first.header.newFiles, UInt32(kEntries + 1));
    long copied = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Dest("flat")))
        ++copied;
    EXPECT_EQ(copied, kEntries + 1);
    EXPECT_EQ(Read(Dest("flat/zzz-last")), "after the 16-bit index");

    const RunResult again = Run(CloneSettings());
    EXPECT_EQ(again.header.newFiles, 0u);
    EXPECT_EQ(again.header.replacedFiles, 0u);
    EXPECT_EQ(again.header.deletedFiles, 0u);
}
