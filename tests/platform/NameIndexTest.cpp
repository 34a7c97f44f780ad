#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NameIndex.h"

namespace {

// Erased slots stay in the probes of the names behind them and are taken again by
// later insertions; every name stays found through growth and erasures.
TEST(NameIndexTest, FindsEveryNameThroughGrowthAndErasures)
{
    std::vector<std::string> names;
    NameIndex index([&names](UInt32 position) { return std::string_view(names[position]); });
    EXPECT_EQ(index.Find("anything"), std::nullopt);
    for (UInt32 i = 0; i < 5000; ++i) {
        names.push_back("n" + std::to_string(i));
        index.Insert(i);
    }
    for (UInt32 i = 0; i < 5000; i += 2)
        index.Erase(i);
    for (UInt32 i = 0; i < 5000; ++i) {
        const auto found = index.Find(names[i]);
        if (i % 2 == 0)
            EXPECT_EQ(found, std::nullopt) << names[i];
        else
            EXPECT_EQ(found, std::optional<UInt32>(i)) << names[i];
    }
    // Many rounds of one in, one out: the erased slots never fill the table.
    for (UInt32 round = 0; round < 20000; ++round) {
        names.push_back("r" + std::to_string(round));
        index.Insert(UInt32(names.size() - 1));
        index.Erase(UInt32(names.size() - 1));
    }
    index.Insert(0);
    EXPECT_EQ(index.Find("n0"), std::optional<UInt32>(0));
    EXPECT_EQ(index.Find("n4999"), std::optional<UInt32>(4999));
    EXPECT_EQ(index.Find("r19999"), std::nullopt);
    index.Clear();
    EXPECT_EQ(index.Find("n1"), std::nullopt);
}

} // namespace
