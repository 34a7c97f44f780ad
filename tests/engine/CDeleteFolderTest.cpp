/*
 * Tests CDeleteFolder, which deletes a named file or folder in the destination folder. Each test
 * builds items on disk, runs ExecuteAction with an optional walker, progress pointer and file
 * counter, and then checks the error, mDeletedFiles, mDoneBytes, mStayed and what is left on disk.
 * The cases cover counting, cancellation part way through, folders with rights that forbid
 * changes, and immutable folders whose items cannot be removed. DeletionOf always aims at a name
 * directly inside dest.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/CDeleteFolder.h"
#include "tests/engine/StoppingWalker.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/filesystem/FileObjectTestSupport.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

class CDeleteFolderTest : public TwoFoldersTest {
protected:
    // dest/tree: two files at each of three levels, six in all.
    void MakeTree()
    {
        std::filesystem::create_directories(*this / "dest/tree/one/two");
        for (const char* folder : {"tree", "tree/one", "tree/one/two"})
            for (const char* file : {"a", "b"})
                WriteText(*this / "dest" / folder / file, std::string(1000, 'x'));
    }
    CDeleteFolder DeletionOf(const std::string& name) { return CDeleteFolder(mVRefNum, mDestID, PString(name)); }
};

TEST_F(CDeleteFolderTest, CountsEveryFileOnceAndNoFolders)
{
    for (const bool withCounter : {true, false}) {
        // The tree is built again on each pass because the pass before deleted it.
        MakeTree();
        // Starting at 100 shows that the counter is added to rather than overwritten: 100 + 6 =
        // 106. With a null counter the local keeps its 100.
        UInt32 handled = 100;
        UInt32 progressKB = 0;
        CDeleteFolder deletion = DeletionOf("tree");
        deletion.ExecuteAction(nullptr, &progressKB, withCounter ? &handled : nullptr);
        EXPECT_EQ(deletion.mError, noErr);
        EXPECT_EQ(deletion.mDeletedFiles, 6u) << withCounter;
        EXPECT_EQ(handled, withCounter ? 106u : 100u);
        // Each 1000-byte file is expected to add its size plus 1023, so 6 × 2023 = 12138.
        EXPECT_EQ(deletion.mDoneBytes, 6u * (1000 + 1023));
        EXPECT_FALSE(std::filesystem::exists(*this / "dest/tree")) << withCounter;
    }
}

TEST_F(CDeleteFolderTest, SingleFileIsDeletedWithoutCountingIt)
{
    WriteText(*this / "dest/file", "x");
    // The file is locked, yet the deletion still has to remove it.
    Lock(*this / "dest/file");
    CDeleteFolder deletion = DeletionOf("file");
    deletion.ExecuteAction(nullptr, nullptr, nullptr);
    // A lone file is not counted as a deleted file, but its single byte still reaches mDoneBytes.
    EXPECT_EQ(deletion.mDeletedFiles, 0u);
    EXPECT_EQ(deletion.mDoneBytes, 1u);
    EXPECT_FALSE(std::filesystem::exists(*this / "dest/file"));
}

TEST_F(CDeleteFolderTest, CancelledDeletionLeavesTheRest)
{
    MakeTree();
    // The walker stops the run part way through. The test only demands that between one and five
    // files went, not an exact number.
    StoppingWalker walker(3);
    UInt32 handled = 0;
    CDeleteFolder deletion = DeletionOf("tree");
    deletion.ExecuteAction(&walker, nullptr, &handled);
    // Even when the run is cancelled, the optional counter agrees with mDeletedFiles.
    EXPECT_EQ(deletion.mDeletedFiles, handled);
    EXPECT_EQ(deletion.mError, CBaseFileThread::kCancelledErr);
    // A cancellation is not a failure to delete, so nothing is recorded as stayed.
    EXPECT_TRUE(deletion.mStayed.empty());
    EXPECT_GT(deletion.mDeletedFiles, 0u);
    EXPECT_LT(deletion.mDeletedFiles, 6u);
    EXPECT_TRUE(std::filesystem::exists(*this / "dest/tree"));
    long left = 0;
    // Every regular file not deleted must still be in the tree.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*this / "dest/tree"))
        left += entry.is_regular_file();
    EXPECT_EQ(left, 6 - long(deletion.mDeletedFiles));
}

TEST_F(CDeleteFolderTest, FolderWhoseRightsForbidChangesIsEmptiedByItsOwner)
{
    MakeTree();
    // The iterator walks only the entries below dest, so dest itself is handed to nobody on the
    // next line.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*this / "dest"))
        ASSERT_EQ(lchown(entry.path().c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    ASSERT_EQ(chown((*this / "dest").c_str(), testsupport::kNobody, testsupport::kNogroup), 0);
    // With mode 0555 the folders forbid changes to their entries, so emptying them requires the
    // owner to change their rights first.
    for (const char* folder : {"dest/tree", "dest/tree/one", "dest/tree/one/two"})
        chmod((*this / folder).c_str(), 0555);

    // As an unprivileged user, for the deletion only.
    ASSERT_EQ(setegid(testsupport::kNogroup), 0);
    // The group is dropped before the user, and the user is restored before the group. Once the
    // effective user is unprivileged, it could no longer change the group.
    ASSERT_EQ(seteuid(testsupport::kNobody), 0);
    CDeleteFolder deletion = DeletionOf("tree");
    deletion.ExecuteAction(nullptr, nullptr, nullptr);
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_EQ(setegid(0), 0);
    EXPECT_EQ(deletion.mDeletedFiles, 6u);
    EXPECT_FALSE(std::filesystem::exists(*this / "dest/tree"));
}

// What stays, in the order the walk met it.
std::vector<std::string> StayedItems(const CDeleteFolder& deletion)
{
    // Each item is written as its depth and name, with a trailing slash for a folder, e.g. "3 a"
    // or "1 one/".
    std::vector<std::string> items;
    for (const CDeleteFolder::StayedItem& item : deletion.mStayed)
        items.push_back(std::to_string(item.depth) + " " + Text(item.name) + (item.isFolder ? "/" : ""));
    return items;
}

// An immutable folder refuses the deletion of its items even to root, and the trash
// cannot take them out of it: they stay, and so does every folder above them.
TEST_F(CDeleteFolderTest, WhatStaysIsAFailureThatNamesTheItemsThatStayed)
{
    struct Case {
        const char* name;
        const char* frozen;  // the immutable folder, below dest
        const char* deleted; // the item deleted, in the folder named by `in`
        const char* in;
        UInt32 deletedFiles;
        std::vector<std::string> stayed;
    };
    // In the first case, tree/a, tree/b, tree/one/a and tree/one/b go, which makes four. Inside
    // the frozen "two", a and b stay, and so do "one" and "two" above them. A single file inside a
    // frozen folder is neither counted nor listed.
    const Case cases[] = {
        {"folder three levels deep", "tree/one/two", "tree", "dest", 4, {"1 one/", "2 two/", "3 a", "3 b"}},
        // Below the frozen folder everything goes, but the emptied folder "one" cannot leave it.
        {"folder at the top", "tree", "tree", "dest", 4, {"1 a", "1 b", "1 one/"}},
        {"single file", "tree/one", "a", "dest/tree/one", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTree();
        // The optional lets the immutable flag be dropped with reset before remove_all clears the
        // tree for the next case.
        std::optional<testsupport::StImmutable> frozen;
        frozen.emplace(*this / "dest" / c.frozen);
        ASSERT_TRUE(frozen->mSet);
        UInt32 handled = 0;
        // Built directly rather than through DeletionOf, because the parent folder differs per
        // case.
        CDeleteFolder deletion(mVRefNum, FolderID(*this / c.in), PString(c.deleted));
        deletion.ExecuteAction(nullptr, nullptr, &handled);
        EXPECT_NE(deletion.mError, noErr);
        EXPECT_NE(deletion.mError, CBaseFileThread::kCancelledErr);
        EXPECT_EQ(deletion.mErrorClass, CDeleteFolder::kDeleteClass);
        EXPECT_EQ(deletion.mDeletedFiles, c.deletedFiles);
        EXPECT_EQ(handled, c.deletedFiles);
        EXPECT_EQ(StayedItems(deletion), c.stayed);
        EXPECT_TRUE(std::filesystem::exists(*this / c.in / c.deleted));
        frozen.reset();
        std::filesystem::remove_all(*this / "dest/tree");
    }
}

} // namespace
