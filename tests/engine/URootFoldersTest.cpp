/*
 * Tests that GetFoldersOnlyAtDestination lists folders at the destination root that are missing at
 * the source root, but never lost+found.
 */
#include "engine/URootFolders.h"

#include "tests/engine/ActionRunTest.h"

using namespace actionruntest;

namespace {

class URootFoldersTest : public ActionRunTest {
protected:
    std::string FoldersOnlyAtDestination()
    {
        Str255 list{};
        URootFolders::GetFoldersOnlyAtDestination(mVRefNum, fsRtDirID, mDestVRefNum, fsRtDirID, list);
        return filestest::Text(list);
    }
};

TEST_F(URootFoldersTest, TheFileSystemsLostAndFoundIsNeverToBeDeleted)
{
    // lost+found is removed from the source, so it exists only at the destination, where it would
    // otherwise be listed.
    std::filesystem::remove_all(Source("lost+found"));
    std::filesystem::create_directories(Dest("old"));
    std::filesystem::create_directories(Dest("kept"));
    std::filesystem::create_directories(Source("kept"));
    Write(Dest("lost+found/#12"), "recovered");
    EXPECT_EQ(FoldersOnlyAtDestination(), "old");
}

} // namespace
