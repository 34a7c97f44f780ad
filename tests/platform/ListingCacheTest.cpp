#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ListingCache.h"
#include "tests/support/TestSupport.h"

namespace {

class ListingCacheTest : public ::testing::Test {
protected:
    // Folder `dirID` with `files` entries, listed through the cache.
    void List(SInt32 dirID, int files)
    {
        const std::filesystem::path folder = mRoot / std::to_string(dirID);
        std::filesystem::create_directory(folder);
        for (int i = 0; i < files; ++i)
            std::ofstream(folder / ("f" + std::to_string(i)));
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        FolderListing* listing = nullptr;
        ASSERT_EQ(mCache.Get(Key(dirID), folder.string(), info, info.st_dev, &listing), noErr);
        ASSERT_EQ(listing->Count(), std::size_t(files));
    }

    static ListingCache::Key Key(SInt32 dirID) { return ListingCache::Key{-101, dirID}; }

    testsupport::TempFolder mRoot;
    ListingCache mCache;
};

// A walk reads a large source folder and its destination at once: the large listing
// stays while the few folders after it are read, then goes, so memory stays bounded.
TEST_F(ListingCacheTest, LargeFolderStaysWhileRecentThenGoes)
{
    List(16, 20000);
    for (SInt32 dirID = 17; dirID < 20; ++dirID) {
        List(dirID, 1);
        EXPECT_NE(mCache.Cached(Key(16)), nullptr) << "after folder " << dirID;
    }
    List(20, 1);
    EXPECT_EQ(mCache.Cached(Key(16)), nullptr);
    for (SInt32 dirID = 17; dirID <= 20; ++dirID)
        EXPECT_NE(mCache.Cached(Key(dirID)), nullptr) << "folder " << dirID;
}

} // namespace
