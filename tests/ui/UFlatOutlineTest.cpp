#include <gtest/gtest.h>

#include <vector>

#include "ui/UFlatOutline.h"

namespace {

TEST(UFlatOutline, APathRunsThroughTheEnclosingFoldersOnly)
{
    // Levels of entries 1 to 8: a/ (a1, b/ (b1)), c/ (d/ (e)), f
    const std::vector<int> levels = {0, 1, 1, 2, 0, 1, 2, 0};
    const UFlatOutline::LevelAt levelAt = [&levels](long index) { return levels[std::size_t(index - 1)]; };
    struct Case {
        long index;
        std::vector<long> path;
    };
    for (const Case& c : {Case{1, {1}}, Case{2, {1, 2}}, Case{4, {1, 3, 4}}, Case{5, {5}}, Case{7, {5, 6, 7}},
                          Case{8, {8}}}) {
        EXPECT_EQ(UFlatOutline::GetPath(c.index, levelAt), c.path) << "entry " << c.index;
    }
}

} // namespace
