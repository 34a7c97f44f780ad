// AttributeNames: what it answers follows each item's own attributes.

#include "platform/AttributeNames.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>

#include "tests/platform/FilesTestSupport.h"

namespace {

// Fixture that makes plain files on the scratch volume and reads their status with lstat, so links
// would not be followed.
class AttributeNamesTest : public filestest::VolumeTest {
protected:
    std::string MakeItem(const std::string& name)
    {
        const std::string path = (*this / name).string();
        std::ofstream(path) << "content";
        return path;
    }
    static struct stat Status(const std::string& path)
    {
        struct stat info{};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info;
    }
};

TEST_F(AttributeNamesTest, EachItemIsAnsweredForByItsOwnNames)
{
    AttributeNames& names = AttributeNames::Shared();
    std::vector<std::string> items;
    // Sixty-four files; only the even-numbered ones get user.even.
    for (int i = 0; i < 64; ++i) {
        items.push_back(MakeItem("item" + std::to_string(i)));
        if (i % 2 == 0) {
            ASSERT_EQ(setxattr(items.back().c_str(), "user.even", "1", 1, 0), 0);
        }
    }
    // Twice: the second answers come from what the first listed.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Both questions must match each file's own attributes: true for even files, false for
            // odd ones.
            EXPECT_EQ(names.MayHold(ItemAt{AT_FDCWD, items[i]}, Status(items[i]), "user.even"), i % 2 == 0) << items[i];
            EXPECT_EQ(names.MayHoldOthers(ItemAt{AT_FDCWD, items[i]}, Status(items[i])), i % 2 == 0) << items[i];
        }
    }
    // After a change that it is told of, an item is listed again.
    ASSERT_EQ(setxattr(items[1].c_str(), "user.even", "1", 1, 0), 0);
    ASSERT_EQ(removexattr(items[0].c_str(), "user.even"), 0);
    for (const std::string& item : {items[0], items[1]}) {
        const struct stat info = Status(item);
        // Forget is given the device and inode of each changed file, the same identity lstat
        // reports.
        names.Forget(info.st_dev, info.st_ino);
    }
    EXPECT_FALSE(names.MayHold(ItemAt{AT_FDCWD, items[0]}, Status(items[0]), "user.even"));
    EXPECT_TRUE(names.MayHold(ItemAt{AT_FDCWD, items[1]}, Status(items[1]), "user.even"));
    // Item 2 was not forgotten and not changed, so its earlier answer still holds.
    EXPECT_TRUE(names.MayHold(ItemAt{AT_FDCWD, items[2]}, Status(items[2]), "user.even"));
}

} // namespace
