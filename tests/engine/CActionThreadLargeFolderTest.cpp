// A folder of more entries than 16 bits count is listed, copied and paired whole, and
// what a copied file costs does not grow with its folder.

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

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

// The system calls of the action probe's clone of source folder `name` into an empty
// destination folder of that name, as strace traces them: all, or those of `call`.
// Counted from the trace, not by `strace -c`, whose summary leaves out the calls it has
// no name for (the attribute calls relative to a folder, among them).
long CountedCalls(const fs::path& source, const fs::path& destination, const fs::path& trace,
                  const std::string& call = "")
{
    const std::string resources = (testsupport::PackagePath() / "Contents/Resources").string();
    // The leak checker of a sanitizer build cannot stop a process that is traced.
    const testsupport::ProcessResult run = testsupport::RunProcess(
        {"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", trace.string(), ACTION_PROBE,
         source.string(), destination.string(), resources});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find("errors 0"), std::string::npos) << run.output;
    // One line per call, but a call another thread interrupted ends on a line of its own.
    long calls = 0;
    std::istringstream in(testsupport::ReadFile(trace));
    for (std::string line; std::getline(in, line);) {
        if (line.find("<... ") != std::string::npos || line.find(" --- ") != std::string::npos)
            continue;
        calls += call.empty() || line.rfind(call + "(", 0) == 0 || line.find(" " + call + "(") != std::string::npos;
    }
    EXPECT_GT(calls, 0) << "no " << (call.empty() ? "calls" : call) << " in " << trace;
    return calls;
}

} // namespace

// Counted, not timed: a copy that looked its folder up again, listed it or checked it
// per entry would cost more per file in the larger folder; so would a pair found
// unchanged on a second run.
TEST_F(CActionThreadLargeFolderTest, SystemCallsPerCopiedFileDoNotGrowWithTheFolder)
{
    const testsupport::TempFolder traces;
    std::map<int, long> first;
    std::map<int, long> again;
    for (const int files : {0, 100, 1000}) {
        const std::string name = "files" + std::to_string(files);
        fs::create_directory(Source(name));
        fs::create_directory(Dest(name));
        for (int n = 0; n < files; ++n)
            Write(Source(name + "/" + std::to_string(n)), std::string(100 + n % 900, 'f'));
        first[files] = CountedCalls(Source(name), Dest(name), traces / (name + ".first"));
        again[files] = CountedCalls(Source(name), Dest(name), traces / (name + ".again"));
    }
    const auto perFile = [](std::map<int, long>& calls, int files) { return double(calls[files] - calls[0]) / files; };
    const double small = perFile(first, 100);
    const double large = perFile(first, 1000);
    EXPECT_LE(large, small * 1.05 + 1) << "per copied file: " << small << " among 100, " << large << " among 1000";
    // Before the catalog held the run's folders open, a file cost over 90; 54 before
    // the copy carried its source's record through its steps, 34 before the copy went
    // through the one open file that creates it; now 22 (the scan of the folder for
    // its totals, which a volume's clone does not make, included).
    EXPECT_LE(large, 25) << "per copied file among 1000";
    // The listing's records tell an unchanged pair: each side is listed, nothing more.
    const double smallAgain = perFile(again, 100);
    const double largeAgain = perFile(again, 1000);
    // Reading the previous report moves a run's count by up to a thousand calls, more
    // per file among 100; a cost that grows with the folder adds hundreds per file.
    EXPECT_LE(largeAgain, smallAgain * 1.05 + 2.5)
        << "per unchanged file: " << smallAgain << " among 100, " << largeAgain << " among 1000";
    // 8 before the listed records carried owners, modes and status change times; now 6.
    EXPECT_LE(largeAgain, 7) << "per unchanged file among 1000";
}

// The catalog holds the walk's folders open up to a bound, then starts afresh: the
// folders met after that are reached as cheaply as those met before, their items
// read once each, not once more through their folder's path.
TEST_F(CActionThreadLargeFolderTest, StatusReadsPerUnchangedFileDoNotGrowWithTheNumberOfFolders)
{
    constexpr int kFilesPerFolder = 10;
    const testsupport::TempFolder traces;
    std::map<int, long> again;
    for (const int folders : {0, 20, 200}) {
        const std::string name = "folders" + std::to_string(folders);
        fs::create_directory(Source(name));
        fs::create_directory(Dest(name));
        for (int folder = 0; folder < folders; ++folder) {
            const std::string path = name + "/" + std::to_string(folder);
            fs::create_directory(Source(path));
            for (int n = 0; n < kFilesPerFolder; ++n)
                Write(Source(path + "/" + std::to_string(n)), "f");
        }
        CountedCalls(Source(name), Dest(name), traces / (name + ".first"));
        again[folders] = CountedCalls(Source(name), Dest(name), traces / (name + ".again"), "statx");
    }
    const auto perFile = [&again](int folders) { return double(again[folders] - again[0]) / (folders * kFilesPerFolder); };
    // Before, every item of a folder met after the bound cost one more: 1.4 more per file here.
    EXPECT_LE(perFile(200), perFile(20) + 0.3)
        << "status reads per unchanged file: " << perFile(20) << " among 20 folders, " << perFile(200) << " among 200";
}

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
