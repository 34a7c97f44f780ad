/*
 * Tests UFlatOutline's functions that read a flat list of entries, each with a level, as a tree.
 * Indices run from 1, and a LevelAt callback gives each entry's level. The tests check the path
 * from the top-level ancestor down to an entry, an entry's direct sub-entries and its count of
 * descendants.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/UFlatOutline.h"

namespace {

// Levels of entries 1 to 8: a/ (a1, b/ (b1)), c/ (d/ (e)), f
const std::vector<int> kLevels = {0, 1, 1, 2, 0, 1, 2, 0};
// Converts the 1-based entry index to the vector's 0-based position.
const UFlatOutline::LevelAt levelAt = [](long index) { return kLevels[std::size_t(index - 1)]; };
constexpr long kCount = 8;

TEST(UFlatOutline, APathRunsThroughTheEnclosingFoldersOnly)
{
    struct Case {
        long index;
        std::vector<long> path;
    };
    for (const Case& c : {Case{1, {1}}, Case{2, {1, 2}}, Case{4, {1, 3, 4}}, Case{5, {5}}, Case{7, {5, 6, 7}},
                          Case{8, {8}}}) {
        EXPECT_EQ(UFlatOutline::GetPath(c.index, levelAt), c.path) << "entry " << c.index;
    }
}

TEST(UFlatOutline, AnEntryHoldsTheDeeperEntriesThatFollowIt)
{
    struct Case {
        long index;
        std::vector<long> subEntries;
        long descendants;
    };
    // Index 0 stands for the top, whose sub-entries are the level-0 entries. CountDescendants is
    // checked only for real entries; entry 5 holds 6 and 7, so 2.
    for (const Case& c : {Case{0, {1, 5, 8}, 8}, Case{1, {2, 3}, 3}, Case{3, {4}, 1}, Case{4, {}, 0},
                          Case{5, {6}, 2}, Case{8, {}, 0}}) {
        EXPECT_EQ(UFlatOutline::GetSubEntries(c.index, kCount, levelAt), c.subEntries) << "entry " << c.index;
        if (c.index > 0) {
            EXPECT_EQ(UFlatOutline::CountDescendants(c.index, kCount, levelAt), c.descendants) << "entry " << c.index;
        }
    }
}

} // namespace
