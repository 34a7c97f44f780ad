/*
 * Tests UBootableList, which builds a CListStructs list of records from (depth, name) pairs given
 * in pre-order, using NewList and Append. LinkSiblings then fills each record's 16-bit big-endian
 * link with the 1-based index of the next record at the same depth under the same parent.
 * IsWellFormed judges lists whose records were added raw. Each test appends every record first and
 * links afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/PStr.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UBootableList.h"

namespace {

// (depth, name) in pre-order.
using Tree = std::vector<std::pair<int, std::string>>;

// Builds a list from a pre-order tree. Each Append is checked, so a rejected name fails the test
// here rather than later as a count mismatch.
std::unique_ptr<CListStructs> ListOf(const Tree& tree)
{
    auto list = UBootableList::NewList();
    for (const auto& [depth, name] : tree)
        EXPECT_TRUE(UBootableList::Append(*list, UInt8(depth), PStr(name)));
    return list;
}

// Reads the link of the record at a 1-based index as a big-endian 16-bit value starting at the
// record's third byte, after the length and depth bytes.
UInt16 NextSibling(CListStructs& list, long index)
{
    return GetBigEndian16(reinterpret_cast<const UInt8*>(list.GetNthStructPtr(index)) + 2);
}

TEST(UBootableList, RecordsCarryLengthDepthUnknownLinkAndName)
{
    auto list = ListOf({{0, "etc"}, {1, "fstab"}});
    ASSERT_EQ(list->GetCount(), 2);
    // GetNthStructPtr counts from 1, so index 2 is fstab. Its bytes are compared whole, length
    // byte included, and the link is still unset because LinkSiblings was not called.
    const std::string bytes(list->GetNthStructPtr(2), std::size_t(list->GetNthStructLength(2)));
    EXPECT_EQ(bytes, std::string("\x0A\x01\xFF\xFF\x05" "fstab", 10));
}

TEST(UBootableList, LinksEachRecordToTheNextOfItsDepthUnderItsParent)
{
    auto list = ListOf({{0, "boot"},
                        {0, "etc"},
                        {1, "default"},
                        {2, "grub"},
                        {1, "ssh"},
                        {2, "ssh_config"},
                        {2, "sshd_config"},
                        {0, "usr"},
                        {1, "bin"}});
    // Trace: boot (1) links to etc (2), the next depth-0 record. etc skips default, grub, ssh and
    // ssh's two files to reach usr (8). default (3) links to ssh (5), and ssh_config (6) links to
    // sshd_config (7). grub, ssh, sshd_config, usr and bin are last at their level under their
    // parent, so each gets 0.
    UBootableList::LinkSiblings(*list);
    // A folder points past all of its content; the last item of a folder has 0.
    const std::vector<UInt16> expected{2, 8, 5, 0, 0, 7, 0, 0, 0};
    for (long i = 1; i <= list->GetCount(); ++i)
        EXPECT_EQ(NextSibling(*list, i), expected[std::size_t(i - 1)]) << "record " << i;
}

TEST(UBootableList, ListLongerThanALinkCanReachStaysUnlinked)
{
    auto list = UBootableList::NewList();
    // One record more than kMaxLinkedCount is too many to link, so both the first and the last
    // record keep kNextUnknown after LinkSiblings.
    for (long i = 0; i < UBootableList::kMaxLinkedCount + 1; ++i)
        UBootableList::Append(*list, 0, PStr("item"));
    UBootableList::LinkSiblings(*list);
    EXPECT_EQ(NextSibling(*list, 1), UBootableList::kNextUnknown);
    EXPECT_EQ(NextSibling(*list, list->GetCount()), UBootableList::kNextUnknown);
}

TEST(UBootableList, NameTooLongForTheLengthByteHasNoRecord)
{
    auto list = UBootableList::NewList();
    // A name of exactly kMaxNameLength fits and makes a record of length 255, the most the length
    // byte holds. One character more is refused and adds no record, so the count stays 1.
    EXPECT_TRUE(UBootableList::Append(*list, 0, PStr(std::string(UBootableList::kMaxNameLength, 'a'))));
    EXPECT_FALSE(UBootableList::Append(*list, 0, PStr(std::string(UBootableList::kMaxNameLength + 1, 'a'))));
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetNthStructLength(1), 255);
}

TEST(UBootableList, WellFormedListsOnly)
{
    // These records go in raw through AddStructToList, bypassing Append's checks, so only
    // IsWellFormed judges them. An empty list counts as well formed, and each bad case's name
    // states its flaw.
    const struct {
        const char* name;
        std::vector<std::string> records;
        bool wellFormed;
    } cases[] = {
        {"empty", {}, true},
        {"tree", {std::string("\x08\x00\x00\x00\x03" "etc", 8), std::string("\x07\x01\x00\x00\x02" "ss", 7)}, true},
        {"first below the top", {std::string("\x08\x01\x00\x00\x03" "etc", 8)}, false},
        {"two levels down at once",
         {std::string("\x08\x00\x00\x00\x03" "etc", 8), std::string("\x07\x02\x00\x00\x02" "ss", 7)},
         false},
        {"name longer than its record", {std::string("\x08\x00\x00\x00\x09" "etc", 8)}, false},
        {"name shorter than its record", {std::string("\x08\x00\x00\x00\x01" "etc", 8)}, false},
    };
    for (const auto& c : cases) {
        auto list = UBootableList::NewList();
        for (const std::string& record : c.records)
            list->AddStructToList(record.data(), long(record.size()));
        EXPECT_EQ(bool(UBootableList::IsWellFormed(*list)), c.wellFormed) << c.name;
    }
}

} // namespace
