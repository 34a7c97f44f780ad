/*
 * Tests FolderListing, a snapshot of a folder's names in byte order, which is indexed from 1
 * through At and then changed in memory with Remove, Rename and Add. The fixture makes empty files
 * in a temporary folder and reads them into a listing. The tests then check that the order of
 * entries, their indexes and Find hold up through removals that compact the entries, renames that
 * keep an entry's place, and additions that go last. They also check that catalog names and Mac
 * names keep leading to the right entries afterwards.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/FolderListing.h"
#include "tests/support/TestSupport.h"

namespace {

class FolderListingTest : public ::testing::Test {
protected:
    // Makes count empty files before reading, so the listing also holds any files the test made
    // earlier. A failed read is only recorded, and the listing is returned however Read left it.
    std::unique_ptr<FolderListing> Read(int count)
    {
        for (int i = 0; i < count; ++i)
            std::ofstream(mFolder / Name(i));
        std::unique_ptr<FolderListing> listing;
        EXPECT_EQ(FolderListing::Read(mFolder.Path().string(), false, &listing), noErr);
        return listing;
    }

    // Zero-padding to four digits makes byte order match numeric order up to 9999. For example,
    // Name(7) is e0007, which sorts before Name(12), e0012.
    static std::string Name(int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "e%04d", i);
        return name;
    }

    static std::vector<std::string> Names(FolderListing& listing)
    {
        std::vector<std::string> names;
        // Walks the indexes from 1 until At returns null. Index 0 is never valid, as the first
        // test checks.
        for (std::size_t i = 1; const FolderListing::Entry* entry = listing.At(i); ++i)
            names.push_back(listing.Name(*entry));
        return names;
    }

    testsupport::TempFolder mFolder;
};

TEST_F(FolderListingTest, ListsInByteOrderOfTheNames)
{
    std::ofstream(mFolder / "b");
    std::ofstream(mFolder / "B");
    std::ofstream(mFolder / "a");
    std::unique_ptr<FolderListing> listing;
    ASSERT_EQ(FolderListing::Read(mFolder.Path().string(), false, &listing), noErr);
    // Byte order puts every uppercase ASCII letter before every lowercase one: 'B' is 0x42 and 'a'
    // is 0x61, so B comes first and the sort ignores no case.
    EXPECT_EQ(Names(*listing), (std::vector<std::string>{"B", "a", "b"}));
    // The three entries take indexes 1 to 3, so 4 is past the end.
    EXPECT_EQ(listing->At(4), nullptr);
    EXPECT_EQ(listing->At(0), nullptr);
}

// Removing the entry at index 1 moves the next one into index 1. Reading index 1 a thousand times
// must therefore give e0000 to e0999 in order and leave the listing empty.
TEST_F(FolderListingTest, ReadingIndexOneWhileRemovingVisitsEveryEntryInOrder)
{
    auto listing = Read(1000);
    for (int i = 0; i < 1000; ++i) {
        const FolderListing::Entry* first = listing->At(1);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(listing->Name(*first), Name(i));
        listing->Remove(listing->Name(*first));
    }
    EXPECT_EQ(listing->At(1), nullptr);
    EXPECT_EQ(listing->Count(), 0u);
}

TEST_F(FolderListingTest, RemovingBehindTheCursorKeepsTheIndexesOfTheRest)
{
    auto listing = Read(400);
    // Indexes start at 1, so index 300 holds the 300th name, e0299.
    ASSERT_EQ(listing->Name(*listing->At(300)), Name(299));
    for (int i = 0; i < 250; ++i)
        listing->Remove(Name(i)); // enough to compact
    // After e0000 to e0249 are removed, e0299 is the 50th remaining entry (299 - 250 + 1), however
    // the compaction rearranged storage.
    EXPECT_EQ(listing->Name(*listing->At(50)), Name(299));
    EXPECT_EQ(listing->Name(*listing->At(1)), Name(250));
    EXPECT_EQ(listing->Count(), 150u);
}

TEST_F(FolderListingTest, RenamedEntryKeepsItsPlaceAndAddedOneComesLast)
{
    auto listing = Read(3);
    // The renamed entry keeps its place in the order, while the added one goes last even though it
    // sorts first.
    listing->Rename(Name(1), "zzz");
    listing->Add("aaa", 42);
    EXPECT_EQ(Names(*listing), (std::vector<std::string>{Name(0), "zzz", Name(2), "aaa"}));
    listing->Add("zzz", 43); // put in place of the renamed one
    EXPECT_EQ(Names(*listing), (std::vector<std::string>{Name(0), "zzz", Name(2), "aaa"}));
    // Adding a name that already exists replaces that entry's inode in place; no second entry
    // appears.
    EXPECT_EQ(listing->Find("zzz")->inode, 43u);
    // The old name no longer finds anything once its entry has been renamed.
    EXPECT_EQ(listing->Find(Name(1)), nullptr);
    // A copy's way in: a temporary name added, then renamed to the copy's own.
    listing->Add("temporary", 44);
    listing->Rename("temporary", "copied");
    EXPECT_EQ(Names(*listing), (std::vector<std::string>{Name(0), "zzz", Name(2), "aaa", "copied"}));
    EXPECT_EQ(listing->Find("copied")->inode, 44u);
    EXPECT_EQ(listing->Find("temporary"), nullptr);
    EXPECT_EQ(listing->Find("aaa")->inode, 42u);
}

TEST_F(FolderListingTest, RenameOntoAnotherEntryThatCompactsTheListingRenamesTheRightOne)
{
    auto listing = Read(200);
    for (int i = 0; i < 100; ++i)
        listing->Remove(Name(i));
    // Taking the place of Name(199) removes it, and that removal compacts the entries.
    listing->Rename(Name(150), Name(199));
    std::vector<std::string> expected;
    // The expected list is e0100 to e0198, with e0150's slot now named e0199. The old e0199 at the
    // end is gone, which leaves 99 entries.
    for (int i = 100; i < 199; ++i)
        expected.push_back(i == 150 ? Name(199) : Name(i));
    EXPECT_EQ(Names(*listing), expected);
    EXPECT_EQ(listing->Find(Name(150)), nullptr);
    EXPECT_NE(listing->Find(Name(199)), nullptr);
}

TEST_F(FolderListingTest, CatalogNamesLeadBackToTheirEntriesThroughRenamesAndCompaction)
{
    // This name is 43 bytes, more than the 31 a catalog name may hold, so it must get a '#' short
    // form.
    const std::string longName = "a name far longer than thirty-one bytes.txt";
    std::ofstream(mFolder / "short");
    std::ofstream(mFolder / longName);
    auto listing = Read(100);
    // Inode numbers serve as node IDs, which is all the listing needs to build and resolve short
    // forms.
    const FolderListing::NodeIDFunction nodeID = [](const std::string&, ino_t inode) { return UInt32(inode); };
    int made = 0;
    // Counts how often the listing asks for node IDs, so the test can see whether it did.
    const auto nodeIDs = [&] {
        ++made;
        return nodeID;
    };
    // An own catalog name is known before the folder's other names are made, without node IDs.
    EXPECT_EQ(listing->CatalogName(*listing->Find("short"), nodeIDs), "short");
    // A name that fits as it is gets its catalog name without the node ID function being called.
    EXPECT_EQ(made, 0);
    const std::string shortForm = listing->CatalogName(*listing->Find(longName), nodeIDs);
    EXPECT_NE(shortForm.find('#'), std::string::npos) << shortForm;
    EXPECT_LE(shortForm.size(), 31u);
    // The second round runs after e0000 is renamed and e0001 to e0099 are removed, which compacts
    // the entries; the same lookups must still hold.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "as read" : "after a rename and a compaction");
        EXPECT_EQ(listing->FindMacName("short", nodeID), listing->Find("short"));
        EXPECT_EQ(listing->FindMacName(shortForm, nodeID), listing->Find(longName));
        EXPECT_EQ(listing->CatalogName(*listing->Find("short"), nodeIDs), "short");
        // The long name itself is not a Mac name of its entry; only its short form reaches that
        // entry.
        EXPECT_EQ(listing->FindMacName(longName, nodeID), nullptr);
        listing->Rename(Name(0), "renamed");
        for (int i = 1; i < 100; ++i)
            listing->Remove(Name(i));
    }
    EXPECT_EQ(listing->CatalogName(*listing->Find("renamed"), nodeIDs), "renamed");
    EXPECT_EQ(listing->FindMacName(Name(0), nodeID), nullptr);
    // The entries left are short, the long-named file and renamed.
    EXPECT_EQ(listing->Count(), 3u);
}

TEST_F(FolderListingTest, MountPointListsEmpty)
{
    std::ofstream(mFolder / "inside");
    std::unique_ptr<FolderListing> listing;
    // With the second argument true, the listing comes back empty even though the folder holds a
    // file.
    ASSERT_EQ(FolderListing::Read(mFolder.Path().string(), true, &listing), noErr);
    EXPECT_EQ(listing->Count(), 0u);
    // A folder that does not exist gives fnfErr.
    EXPECT_EQ(FolderListing::Read((mFolder / "missing").string(), false, &listing), fnfErr);
}

} // namespace
