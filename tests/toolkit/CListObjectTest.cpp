/*
 * Exercises CListObject, a list of long values read and written at 1-based positions, which can
 * keep an optional comparator. The tests check stable sorting, sorting that reports where one
 * value ended up, sorted insertion, and the busy cursor and progress hooks during a long sort.
 * They also check operations at the edges of the index range, taking values from the front, byte
 * encoding and copies, and CSmartIndex's narrowing of a search range. A test compares the list
 * either with a std::vector model that receives the same operations or with what std::stable_sort
 * gives for the same input. The SortFeedback fixture installs global hooks and a fake tick count
 * before each test and removes them after it, so no other test sees them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/DateTimeUtils.h"
#include "toolkit/CComparator.h"
#include "toolkit/CListObject.h"
#include "toolkit/CSmartIndex.h"

namespace {

// Orders values by value / divisor, so that values with the same quotient tie.
class QuotientComparator : public CComparator {
public:
    // With divisor 10, 25 and 21 both give quotient 2 and tie, while 5 (quotient 0) sorts before
    // them.
    explicit QuotientComparator(long divisor) : mDivisor(divisor) {}
    SInt32 Compare(long a, long b) override
    {
        if (sTicking)
            SetTickCountForTesting(++sTicks);
        // A negative, zero or positive difference of quotients orders a before, level with or
        // after b.
        return SInt32(a / mDivisor - b / mDivisor);
    }

    // Each comparison moves the fake tick count on by one.
    static inline bool sTicking = false;
    // The fixture starts it at 1000, so the fake clock begins at a fixed value and moves only as
    // the sort compares.
    static inline UInt32 sTicks = 0;

private:
    long mDivisor;
};

std::vector<long> Values(CListObject& list)
{
    std::vector<long> values;
    // Reads positions 1 through GetCount, so an empty list gives an empty vector.
    for (long i = 1; i <= list.GetCount(); ++i)
        values.push_back(list.GetNthItem(i));
    return values;
}

CListObject* ListOf(const std::vector<long>& values, CComparator* comparator = nullptr)
{
    // The caller owns the returned list; the tests hold it in a std::unique_ptr.
    auto* list = new CListObject(comparator);
    for (long v : values)
        list->InsertItem(list->GetCount() + 1, v);
    return list;
}

TEST(CListObject, SortIsAStableSortForAnyLength)
{
    std::mt19937 random(7);
    // Divisor 1 leaves ties only between equal values; with 100, values below 1000 fall into ten
    // tied classes; with 1000000, every value ties, so a stable sort must leave the order as it
    // was.
    for (long divisor : {1L, 100L, 1000000L}) {
        // The lengths go from the smallest that needs a sort, through each side of 32 and 64, up
        // to several thousand.
        for (long length : {2L, 3L, 5L, 31L, 32L, 33L, 64L, 100L, 1000L, 2500L}) {
            std::vector<long> values;
            for (long i = 0; i < length; ++i)
                values.push_back(long(random() % 1000));
            std::unique_ptr<CListObject> list(ListOf(values, new QuotientComparator(divisor)));
            std::stable_sort(values.begin(), values.end(),
                             [&](long a, long b) { return a / divisor < b / divisor; });
            // With no value to keep (0), SortList answers 0.
            EXPECT_EQ(list->SortList(false, 0, false), 0);
            EXPECT_EQ(Values(*list), values) << "length " << length << " divisor " << divisor;
        }
    }
}

TEST(CListObject, SortOfADescendingListIsAscending)
{
    std::vector<long> values;
    for (long v = 500; v > 0; --v)
        values.push_back(v);
    std::unique_ptr<CListObject> list(ListOf(values, new QuotientComparator(1)));
    list->SortList(false, 0, false);
    std::reverse(values.begin(), values.end());
    EXPECT_EQ(Values(*list), values);
}

TEST(CListObject, ReverseComparatorSortsDescending)
{
    auto* comparator = new QuotientComparator(1);
    // Reversed, the comparator sorts 3, 2, 1, and a new largest value 5 goes to position 1.
    comparator->SetReverse(true);
    std::unique_ptr<CListObject> list(ListOf({3, 1, 2}, comparator));
    list->SortList(false, 0, false);
    EXPECT_EQ(Values(*list), (std::vector<long>{3, 2, 1}));
    EXPECT_EQ(list->AddItemToList(5), 1);
}

TEST(CListObject, KeepValuePlacesOnlyThatValue)
{
    struct Case {
        std::vector<long> values;
        long keep;
        long position;
        std::vector<long> sorted;
    } cases[] = {
        {{10, 20, 30, 40}, 20, 2, {10, 20, 30, 40}}, // already in order: nothing moves
        {{10, 35, 20, 30}, 35, 4, {10, 20, 30, 35}},
        {{10, 20, 5, 30}, 5, 1, {5, 10, 20, 30}},
        {{10, 20, 30, 5}, 5, 1, {5, 10, 20, 30}},
        {{10, 20, 30, 5}, 99, 0, {5, 10, 20, 30}}, // not in the list: a whole sort
    };
    for (const Case& c : cases) {
        std::unique_ptr<CListObject> list(ListOf(c.values, new QuotientComparator(1)));
        // In the second case 35 sits at position 2 between 10 and 20, and it is reported at 4 once
        // it has moved past 20 and 30.
        EXPECT_EQ(list->SortList(false, c.keep, false), c.position) << "keep " << c.keep;
        EXPECT_EQ(Values(*list), c.sorted) << "keep " << c.keep;
    }
}

// The window toolkit's side of a long sort, as the hooks see it.
struct FeedbackLog {
    // The busy cursor hook counts its true calls in cursorOn and its false calls in cursorOff.
    int cursorOn = 0;
    int cursorOff = 0;
    int dialogs = 0;
    std::vector<long> reported;
    bool stop = false;
    bool canStop = false;
};
// The hooks are lambdas that capture nothing, so they reach the log through this global, which
// SetUp resets.
FeedbackLog gLog;

class LoggedProgress : public CSortProgress {
public:
    Boolean WantToStop(long done, long) override
    {
        // Records each count that is reported; returning gLog.stop asks the sort to end.
        gLog.reported.push_back(done);
        return gLog.stop;
    }
};

class SortFeedback : public testing::Test {
protected:
    void SetUp() override
    {
        gLog = {};
        QuotientComparator::sTicking = true;
        QuotientComparator::sTicks = 1000;
        // The tick count is fixed before the first comparison, so the time that passes during a
        // sort is counted in comparisons alone.
        SetTickCountForTesting(QuotientComparator::sTicks);
        CListObject::sBusyCursorHook = [](Boolean busy) { ++(busy ? gLog.cursorOn : gLog.cursorOff); };
        CListObject::sSortProgressHook = [](Boolean canStop) -> std::unique_ptr<CSortProgress> {
            ++gLog.dialogs;
            gLog.canStop = canStop;
            return std::make_unique<LoggedProgress>();
        };
    }
    void TearDown() override
    {
        QuotientComparator::sTicking = false;
        // nullopt takes the tick count back off the fake value, and the hooks are cleared so later
        // tests sort without a cursor or a dialog.
        SetTickCountForTesting(std::nullopt);
        CListObject::sBusyCursorHook = nullptr;
        CListObject::sSortProgressHook = nullptr;
    }

    std::unique_ptr<CListObject> Descending(long count)
    {
        std::vector<long> values;
        // Values count down to 1, so sorting has to move every one of them.
        for (long v = count; v > 0; --v)
            values.push_back(v);
        return std::unique_ptr<CListObject>(ListOf(values, new QuotientComparator(1)));
    }
};

TEST_F(SortFeedback, DialogAppearsAfterTheDelayAndReportsProgress)
{
    std::unique_ptr<CListObject> list = Descending(400);
    // The arguments are whether the sort may be stopped, the value to keep (0 for none), and
    // whether progress may be shown.
    list->SortList(true, 0, true);
    EXPECT_EQ(gLog.cursorOn, 1);
    EXPECT_EQ(gLog.cursorOff, 1);
    EXPECT_EQ(gLog.dialogs, 1);
    EXPECT_TRUE(gLog.canStop);
    ASSERT_FALSE(gLog.reported.empty());
    // Every count that is reported is a multiple of 32, and the counts never decrease.
    for (long done : gLog.reported)
        EXPECT_EQ(done % 32, 0);
    EXPECT_TRUE(std::is_sorted(gLog.reported.begin(), gLog.reported.end()));
    EXPECT_EQ(list->GetNthItem(1), 1);
    EXPECT_EQ(list->GetNthItem(400), 400);
}

TEST_F(SortFeedback, StopEndsTheSortOnlyWhenItMay)
{
    gLog.stop = true;
    std::unique_ptr<CListObject> stoppable = Descending(400);
    // With stopping allowed, the first report returns true and the sort ends.
    stoppable->SortList(true, 0, true);
    EXPECT_EQ(gLog.reported.size(), 1u);
    EXPECT_NE(stoppable->GetNthItem(400), 400) << "the sort stopped early";
    EXPECT_EQ(gLog.cursorOff, 1) << "the cursor is restored on the way out";

    gLog.reported.clear();
    std::unique_ptr<CListObject> unstoppable = Descending(400);
    // The same request to stop is ignored when the sort may not be stopped, so reports go on and
    // the list ends sorted; gLog.dialogs is not reset, only the reports.
    unstoppable->SortList(false, 0, true);
    EXPECT_GT(gLog.reported.size(), 1u);
    EXPECT_EQ(unstoppable->GetNthItem(400), 400);
}

TEST_F(SortFeedback, NoDialogWithoutProgressOrHook)
{
    // The temporary list is destroyed at the end of this statement; with progress not wanted, the
    // dialog hook is never called.
    Descending(400)->SortList(true, 0, false);
    EXPECT_EQ(gLog.dialogs, 0);
    CListObject::sSortProgressHook = nullptr;
    std::unique_ptr<CListObject> list = Descending(400);
    // With no dialog hook installed, a sort that asks for progress still sorts the whole list.
    list->SortList(true, 0, true);
    EXPECT_EQ(list->GetNthItem(400), 400);
}

TEST(CListObject, ValueOperations)
{
    std::unique_ptr<CListObject> list(ListOf({1, 2, 3, 4, 5}));
    // Index 0 puts 9 at the front, while 8 is past count + 1 (7) and is ignored.
    list->InsertItem(0, 9);
    list->InsertItem(8, 7); // past count + 1: nothing
    EXPECT_EQ(Values(*list), (std::vector<long>{9, 1, 2, 3, 4, 5}));
    list->MoveItemToIndex(1, 6);
    EXPECT_EQ(Values(*list), (std::vector<long>{1, 2, 3, 4, 5, 9}));
    list->MoveItemToIndex(5, 2);
    EXPECT_EQ(Values(*list), (std::vector<long>{1, 5, 2, 3, 4, 9}));
    // The count is cut at the end of the list: from 1, 5, 2, 3, 4, 9 only 4 and 9 go.
    list->RemoveItems(5, 10);
    EXPECT_EQ(Values(*list), (std::vector<long>{1, 5, 2, 3}));
    // Neither call changes the list: index 0 and index 9 are outside 1 through 4.
    list->RemoveItems(0, 2);
    list->RemoveNthItem(9);
    EXPECT_EQ(list->GetCount(), 4);
    list->RemoveNthItem(2);
    EXPECT_EQ(Values(*list), (std::vector<long>{1, 2, 3}));
    // Setting position 5 of a list of three fills positions 4 and 5 with 8.
    list->SetNthItem(5, 8);
    EXPECT_EQ(Values(*list), (std::vector<long>{1, 2, 3, 8, 8}));
    // Gives the first position that holds the value, or 0 when no position does.
    EXPECT_EQ(list->FindItemInList(8), 4);
    EXPECT_EQ(list->FindItemInList(6), 0);
    EXPECT_EQ(list->GetNthItem(0), 0);
    EXPECT_EQ(list->GetNthItem(6), 0);
    EXPECT_EQ(list->AddItemToList(4), 6) << "without comparator a value is appended";
    list->RemoveAllItems();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->HasChanged());
}

// Values taken from the front are only skipped until they outnumber the rest; every
// other operation, and a copy or the bytes of the list, must see the live values alone.
TEST(CListObject, ValuesTakenFromTheFrontLeaveTheRestIntact)
{
    std::mt19937 random(11);
    std::unique_ptr<CListObject> list(ListOf({}, new QuotientComparator(10)));
    std::vector<long> model;
    for (int step = 0; step < 3000; ++step) {
        const long count = long(model.size());
        const long value = long(random() % 1000);
        const int operation = int(random() % 10);
        // With fewer than two values only additions happen, so the modulo on count below never
        // divides by zero.
        if (operation < 3 || count < 2) {
            const long position = list->AddItemToList(value);
            // After InsertItem, MoveItemToIndex or SetNthItem the list is no longer sorted, so the
            // model takes the position that the list reports instead of computing one.
            model.insert(model.begin() + (position - 1), value);
        } else if (operation < 7) {
            const long n = 1 + long(random() % 3);
            list->RemoveItems(1, n);
            // std::min mirrors the list dropping only what exists when n is larger than the count.
            model.erase(model.begin(), model.begin() + std::min(n, count));
        } else if (operation == 7) {
            const long index = 1 + long(random() % std::size_t(count + 1));
            list->InsertItem(index, value);
            model.insert(model.begin() + (index - 1), value);
        } else if (operation == 8) {
            const long from = 1 + long(random() % std::size_t(count));
            const long to = 1 + long(random() % std::size_t(count));
            list->MoveItemToIndex(from, to);
            const long moved = model[std::size_t(from - 1)];
            model.erase(model.begin() + (from - 1));
            model.insert(model.begin() + (to - 1), moved);
        } else {
            const long index = 1 + long(random() % std::size_t(count));
            list->SetNthItem(index, value);
            model[std::size_t(index - 1)] = value;
        }
        ASSERT_EQ(Values(*list), model) << "step " << step;
        // Every 100 steps, a copy and a byte round trip must also hold exactly the model's values.
        if (step % 100 == 0) {
            EXPECT_EQ(Values(*list->GetCopy()), model) << "step " << step;
            std::vector<UInt8> bytes;
            list->WriteToBytes(bytes, false);
            CListObject read;
            ASSERT_TRUE(read.ReadFromBytes(bytes, false).ok) << "step " << step;
            EXPECT_EQ(Values(read), model) << "step " << step;
        }
    }
}

TEST(CListObject, SortedInsertionPosition)
{
    std::unique_ptr<CListObject> list(ListOf({}, new QuotientComparator(10)));
    EXPECT_EQ(list->AddItemToList(25), 1);
    // Quotient 0 is below 25's quotient 2, so 5 goes to the front.
    EXPECT_EQ(list->AddItemToList(5), 1);
    EXPECT_EQ(list->AddItemToList(45), 3);
    EXPECT_EQ(list->AddItemToList(21), 2) << "before the equal value 25";
    EXPECT_EQ(Values(*list), (std::vector<long>{5, 21, 25, 45}));
    // 100 belongs after all four values, at count + 1.
    EXPECT_EQ(list->FindInsertedPosition(100), 5);
}

// However values arrive (in order, backwards, two runs interleaved as a level's two
// folders are, shuffled), each lands where the binary search places it: in order,
// and before a value it ties with.
TEST(CListObject, AddedValuesLandInOrderWhateverTheirArrival)
{
    struct Case {
        const char* label;
        std::vector<long> values;
    };
    std::vector<long> ascending, descending, interleaved, shuffled, tied;
    for (long v = 0; v < 200; ++v) {
        ascending.push_back(v * 10);
        descending.push_back((199 - v) * 10);
    }
    for (long v = 0; v < 200; v += 2)
        interleaved.push_back(v * 10);
    for (long v = 1; v < 200; v += 2)
        interleaved.push_back(v * 10);
    shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    // The pairs are 0 and 1, 20 and 21, and so on; the second of each pair ties with the first and
    // arrives after it, so it must land before it.
    for (long v = 0; v < 200; ++v)
        tied.push_back((v % 2 ? v - 1 : v) * 10 + v % 2);
    const Case cases[] = {{"ascending", ascending}, {"descending", descending}, {"interleaved", interleaved},
                          {"shuffled", shuffled}, {"tied", tied}};
    for (const Case& c : cases) {
        std::unique_ptr<CListObject> list(ListOf({}, new QuotientComparator(10)));
        std::vector<long> model;
        for (long v : c.values) {
            // Before the first value it ties with, else before the first larger one.
            const auto at = std::find_if(model.begin(), model.end(), [v](long m) { return m / 10 >= v / 10; });
            const long expected = long(at - model.begin()) + 1;
            model.insert(at, v);
            ASSERT_EQ(list->AddItemToList(v), expected) << c.label << ", value " << v;
        }
        EXPECT_EQ(Values(*list), model) << c.label;
    }
}

TEST(CListObject, ValueListBytes)
{
    std::unique_ptr<CListObject> list(ListOf({1, -2}));
    std::vector<UInt8> bytes;
    // 12 bytes are a big-endian length of 8 (two values of four bytes) followed by each value in
    // four bytes big-endian; -2 is written as its two's complement FF FF FF FE.
    EXPECT_EQ(list->WriteToBytes(bytes, true), 12);
    EXPECT_EQ(bytes, (std::vector<UInt8>{0, 0, 0, 8, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}));

    CListObject read;
    ListReadResult result = read.ReadFromBytes(bytes, false);
    EXPECT_TRUE(result.ok);
    // consumed counts the length field too, so 12 covers the whole buffer.
    EXPECT_EQ(result.consumed, 12u);
    EXPECT_EQ(Values(read), (std::vector<long>{1, -2}));
    EXPECT_TRUE(read.AddFromBytes(bytes, false).ok);
    EXPECT_EQ(Values(read), (std::vector<long>{1, -2, 1, -2}));

    const std::vector<UInt8> empty{0, 0, 0, 0};
    // A length of 0 makes appending fail, but reading succeeds and leaves the list empty.
    EXPECT_FALSE(read.AddFromBytes(empty, false).ok) << "appending wants a positive length";
    EXPECT_TRUE(read.ReadFromBytes(empty, false).ok);
    EXPECT_EQ(read.GetCount(), 0);

    const std::vector<UInt8> odd{0, 0, 0, 6, 0, 0, 0, 1, 0, 0};
    // 6 is not a multiple of four, so the read fails.
    EXPECT_FALSE(read.ReadFromBytes(odd, false).ok);
    const std::vector<UInt8> truncated{0, 0, 0, 12, 0, 0, 0, 7, 0, 0};
    // The length promises 12 bytes, but only 6 follow: the one complete value, 7, is read before
    // the read fails.
    EXPECT_FALSE(read.ReadFromBytes(truncated, false).ok);
    EXPECT_EQ(Values(read), (std::vector<long>{7})) << "what was read is kept";
}

TEST(CListObject, CopyHoldsTheValuesWithoutComparator)
{
    std::unique_ptr<CListObject> list(ListOf({4, 5, 6}, new QuotientComparator(1)));
    std::unique_ptr<CListObject> copy = list->GetCopy();
    EXPECT_EQ(Values(*copy), (std::vector<long>{4, 5, 6}));
    // The copy has the values but no comparator.
    EXPECT_EQ(copy->GetComparator(), nullptr);
    CListObject into;
    into.InsertItem(1, 99);
    // Copying into an existing list replaces its contents, so the 99 is gone.
    EXPECT_TRUE(list->GetCopy(into));
    EXPECT_EQ(Values(into), (std::vector<long>{4, 5, 6}));
}

TEST(CSmartIndex, SearchBounds)
{
    // A range from 1 to 0 is empty, so it is finished from the start and its index is 0.
    CSmartIndex empty(1, 0);
    EXPECT_TRUE(empty.Finished());
    EXPECT_EQ(empty.GetIndex(), 0);

    CSmartIndex search(1, 10);
    // The midpoint of 1 and 10 is 5; true moves the range to 6..10 (midpoint 8), false then cuts
    // it to 6..7 (midpoint 6), and a second false leaves the range empty.
    EXPECT_EQ(search.GetIndex(), 5);
    search.SetResult(true);
    EXPECT_EQ(search.GetIndex(), 8);
    search.SetResult(false);
    EXPECT_EQ(search.GetIndex(), 6);
    EXPECT_FALSE(search.Finished());
    search.SetResult(false);
    EXPECT_TRUE(search.Finished());
}

} // namespace
