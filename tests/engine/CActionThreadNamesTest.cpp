// Names that differ only in case or normal form, cloned and cloned again: each item
// pairs with its exact namesake, and a volume that cannot hold both refuses the
// second with an error, never with a deletion.

#include <sys/stat.h>

#include <map>

#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;

namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

// These two names differ in their bytes, so a volume that keeps names as given holds them as two
// items; the cases use them both as file names and as folder names.
const std::string kComposed = "caf\xC3\xA9";
const std::string kDecomposed = "cafe\xCC\x81";
constexpr const char* kNetfilter = "usr/include/linux/netfilter/";

// What a run may leave as it is: the volume's own lost+found and the run's report.
bool LeftOut(const std::string& relative)
{
    // Both checks are exact comparisons, so an item whose name differs from these only in case is
    // still part of the tree.
    return relative == "lost+found" || relative == kReportName;
}

// Every item below `root` by its path, a file with its content, a folder with "/".
std::map<std::string, std::string> Tree(const fs::path& root)
{
    // Keyed by relative path, so two trees compare equal only when they hold the same paths with
    // the same file contents; a folder's value is just "/", and what it holds shows up as its
    // children's entries.
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        // Disabling recursion here keeps the iterator out of a left-out folder, so nothing beneath
        // lost+found enters the map either.
        if (LeftOut(relative))
            it.disable_recursion_pending();
        else
            tree[relative] = it->is_directory() ? "/" : testsupport::ReadFile(it->path());
    }
    return tree;
}

// Inode of each item Tree lists, read with lstat so a link gives its own inode; an item whose
// lstat fails gets no entry.
std::map<std::string, ino_t> Inodes(const fs::path& root)
{
    std::map<std::string, ino_t> inodes;
    for (const auto& [relative, content] : Tree(root)) {
        struct stat info {};
        if (lstat((root / relative).c_str(), &info) == 0)
            inodes[relative] = info.st_ino;
    }
    return inodes;
}

// Clears a volume's root for the next case but keeps lost+found, which the volume owns, just as
// LeftOut keeps it out of every comparison.
void Empty(const fs::path& root)
{
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename() != "lost+found")
            fs::remove_all(entry.path());
    }
}

class CActionThreadNamesTest : public ActionRunTest {
};

} // namespace

TEST_F(CActionThreadNamesTest, TwinsStayTwoItemsWithTheirOwnContentsRunAfterRun)
{
    // newFiles and deletedFiles are what the first run must count; the second run must count
    // nothing at all.
    struct Case {
        const char* label;
        Files source;
        Files dest; // there before the first run
        UInt32 newFiles;
        UInt32 deletedFiles;
    };
    // In the last two cases the destination holds a stale twin the source lacks, so the first run
    // deletes it and copies the source's item: one new, one deleted. In "one twin already there"
    // the destination's faq.html matches its source, so only FAQ.html is new.
    const Case cases[] = {
        {"case twins", {{"inc/a.h", "lower"}, {"inc/A.h", "upper"}}, {}, 2, 0},
        {"netfilter headers",
         {{std::string(kNetfilter) + "xt_CONNMARK.h", "target"}, {std::string(kNetfilter) + "xt_connmark.h", "match"}},
         {},
         2,
         0},
        {"twin folders", {{"Sub/x", "in Sub"}, {"Sub/only", "Sub alone"}, {"sub/x", "in sub"}}, {}, 3, 0},
        {"composed and decomposed files", {{kComposed, "composed"}, {kDecomposed, "decomposed"}}, {}, 2, 0},
        {"composed and decomposed folders", {{kComposed + "/f", "composed"}, {kDecomposed + "/f", "decomposed"}}, {}, 2, 0},
        {"one twin already there", {{"doc/FAQ.html", "upper"}, {"doc/faq.html", "lower"}}, {{"doc/faq.html", "lower"}}, 1, 0},
        {"the other case at the destination", {{"inc/A.h", "upper"}}, {{"inc/a.h", "stale"}}, 1, 1},
        {"the other form at the destination", {{kComposed, "composed"}}, {{kDecomposed, "stale"}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Empty(mSource->MountPoint());
        Empty(mDest->MountPoint());
        for (const auto& [path, content] : c.source)
            Write(Source(path), content);
        for (const auto& [path, content] : c.dest)
            Write(Dest(path), content);
        // A content already there is its source's copy when the dates agree.
        for (const auto& [path, content] : c.dest) {
            // For a destination-only path, such as a stale twin, lstat fails and the file keeps
            // the time of its write.
            struct stat source {};
            if (lstat(Source(path).c_str(), &source) == 0 && Read(Source(path)) == content)
                SetModificationTime(Dest(path), source.st_mtim.tv_sec);
        }

        const RunResult first = Run(CloneSettings());
        EXPECT_EQ(first.header.errors, 0u);
        EXPECT_EQ(first.header.newFiles, c.newFiles);
        EXPECT_EQ(first.header.deletedFiles, c.deletedFiles);
        // Twins must arrive as two items, each with its own content; one twin overwriting the
        // other would drop a path or show the wrong content.
        EXPECT_EQ(Tree(mDest->MountPoint()), Tree(mSource->MountPoint()));

        const auto inodes = Inodes(mDest->MountPoint());
        const RunResult second = Run(CloneSettings());
        EXPECT_EQ(second.header.errors, 0u);
        EXPECT_EQ(second.header.newFiles, 0u);
        EXPECT_EQ(second.header.replacedFiles, 0u);
        EXPECT_EQ(second.header.deletedFiles, 0u);
        EXPECT_EQ(second.filesHandled, 0u);
        EXPECT_EQ(Tree(mDest->MountPoint()), Tree(mSource->MountPoint()));
        // Equal inodes show that no item was deleted and copied again with the same content, which
        // equal trees alone would not reveal.
        EXPECT_EQ(Inodes(mDest->MountPoint()), inodes);
    }
}

TEST_F(CActionThreadNamesTest, UpdateCopiesOnlyTheTwinThatChanged)
{
    Write(Source("inc/a.h"), "lower");
    Write(Source("inc/A.h"), "upper");
    // A fixed time on A.h, so the later write's time of 1500000017 is 17 seconds newer and the
    // update sees that twin as changed.
    SetModificationTime(Source("inc/A.h"), 1500000000);
    ASSERT_EQ(Run(CloneSettings()).header.errors, 0u);
    // Kept to show that the update neither rewrites nor replaces the twin that did not change.
    const ino_t untouched = Inode(Dest("inc/a.h"));

    Write(Source("inc/A.h"), "upper, changed");
    SetModificationTime(Source("inc/A.h"), 1500000017);
    const RunResult update = Run(CloneSettings());
    EXPECT_EQ(update.header.errors, 0u);
    EXPECT_EQ(update.header.replacedFiles, 1u);
    EXPECT_EQ(update.header.newFiles, 0u);
    EXPECT_EQ(update.header.deletedFiles, 0u);
    EXPECT_EQ(Read(Dest("inc/A.h")), "upper, changed");
    EXPECT_EQ(Read(Dest("inc/a.h")), "lower");
    EXPECT_EQ(Inode(Dest("inc/a.h")), untouched);
}

TEST_F(CActionThreadNamesTest, OntoAFolderThatFoldsNamesTheSecondTwinIsAnErrorNeverADeletion)
{
    std::string why;
    // When no such volume can be made here, folding is empty, why holds the reason and the test is
    // skipped; otherwise *folding is the path under which the run's folder lands.
    const auto folding = testsupport::LoopVolume::FoldingNames("VF" + std::to_string(getpid()), "Copy", &why);
    if (!folding)
        GTEST_SKIP() << why;
    Write(Source("inc/A.h"), "upper");
    Write(Source("inc/a.h"), "lower");
    ActionSettingsStruct settings = CloneSettings();
    settings.destination = VolumeSpec(filestest::VolumeOf(*folding));
    std::memcpy(settings.folderName, PString("Copy").bytes, 5);
    // The second run meets one twin already there and must still refuse the other rather than
    // delete the first to make room.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const RunResult result = Run(settings);
        EXPECT_EQ(result.header.deletedFiles, 0u);
        EXPECT_GE(result.header.errors, 1u);
        // One twin holds the name, with its own content; the other is the run's error.
        std::vector<std::string> copied;
        for (const auto& entry : fs::directory_iterator(*folding / "Copy/inc"))
            copied.push_back(entry.path().filename().string());
        // Exactly one name under inc: the folding volume cannot hold both, and must not be left
        // with neither.
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(Read(*folding / "Copy/inc" / copied[0]), Read(Source("inc/" + copied[0])));
        // Whichever twin took the name, the other must appear in the log as a file entry with a
        // nonzero error class.
        const std::string refused = copied[0] == "A.h" ? "a.h" : "A.h";
        EXPECT_TRUE(std::any_of(result.log.begin(), result.log.end(), [&](const LogLine& line) {
            return !line.isFolder && line.errorClass != 0 && line.name == refused;
        })) << refused;
    }
}
