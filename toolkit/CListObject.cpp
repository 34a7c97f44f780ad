/*
 * Keeps a list of 32-bit values in a resizable block, four bytes each, addressed from 1, with
 * mFirst slots skipped at the front after removals there. An optional comparator, owned and
 * deleted by the list, makes AddItemToList insert in order: it tries near mHint first, then a
 * binary search; without one, values are appended. Every store or resize clears mHint. SortList
 * does an insertion sort under a busy cursor, reporting progress through a hook. The byte form is
 * a big-endian byte length followed by the values.
 */
#include "toolkit/CListObject.h"

#include <cstring>

#include "toolkit/BigEndian.h"
#include "toolkit/CComparator.h"
#include "toolkit/CSmartIndex.h"
#include "toolkit/UTime.h"

// Both hooks start null; the sort then shows no cursor and no progress.
void (*CListObject::sBusyCursorHook)(Boolean busy) = nullptr;
std::unique_ptr<CSortProgress> (*CListObject::sSortProgressHook)(Boolean canStop) = nullptr;

namespace {

// Shows the busy cursor for a scope, also when an exception passes.
class StBusyCursor {
public:
    StBusyCursor()
    {
        if (CListObject::sBusyCursorHook != nullptr)
            CListObject::sBusyCursorHook(true);
    }
    ~StBusyCursor()
    {
        if (CListObject::sBusyCursorHook != nullptr)
            CListObject::sBusyCursorHook(false);
    }
    StBusyCursor(const StBusyCursor&) = delete;
    StBusyCursor& operator=(const StBusyCursor&) = delete;
};

// Progress is checked only when the sort step is a multiple of this.
constexpr long kSortCheckEvery = 32;
constexpr long kSortDialogDelay = 100;
constexpr unsigned long kSortRefreshTicks = 20;

} // namespace

CListObject::CListObject(CComparator* comparator) : mComparator(comparator)
{
}

CListObject::~CListObject()
{
    delete mComparator;
}

std::unique_ptr<CListObject> CListObject::NewEmpty() const
{
    return std::make_unique<CListObject>();
}

std::unique_ptr<CListObject> CListObject::GetCopy()
{
    std::unique_ptr<CListObject> copy = NewEmpty();
    if (!GetCopy(*copy))
        return nullptr;
    return copy;
}

Boolean CListObject::GetCopy(CListObject& into)
{
    // The copy starts with no skipped front slots. SetCount sizes its block before the memcpy,
    // which copies only the live values.
    into.mFirst = 0;
    into.SetCount(mCount);
    std::memcpy(into.Items(), Items(), std::size_t(mCount) * 4);
    return true;
}

CComparator* CListObject::SetComparator(CComparator* comparator)
{
    // The old comparator is handed back, not deleted, so the caller takes it over.
    CComparator* old = mComparator;
    mComparator = comparator;
    // A hint found under the old order means nothing under the new one.
    mHint = 0;
    return old;
}

Ptr CListObject::Items() const
{
    // Live values start after the mFirst slots removed from the front.
    return mItems.GetPtr() + mFirst * 4;
}

SInt32 CListObject::ValueAt(long index)
{
    SInt32 value;
    std::memcpy(&value, Items() + (index - 1) * 4, 4);
    return value;
}

void CListObject::StoreAt(long index, SInt32 value)
{
    // A stored value can break the order next to the hint, so the hint is dropped.
    mHint = 0;
    std::memcpy(Items() + (index - 1) * 4, &value, 4);
}

// The block holds the removed front slots and the count, rounded up to four values,
// so it is resized once every four additions or removals.
void CListObject::SetCount(long count)
{
    mHint = 0;
    // Worked example: mFirst 2 and count 5 give (2 + 5 + 3) / 4 * 4 = 8 slots, which is 32 bytes.
    const long capacity = (mFirst + count + 3) / 4 * 4;
    mItems.Resize(capacity * 4);
    mCount = SInt32(count);
    mChanged = true;
}

long CListObject::GetNthItem(long index)
{
    // Unlike ValueAt, an index out of range gives 0 instead of reading outside the values.
    return index >= 1 && index <= mCount ? ValueAt(index) : 0;
}

void CListObject::SetNthItem(long index, long value)
{
    // Pads the list by adding value until it has index entries, then overwrites entry index; an
    // index below 1 changes nothing.
    while (mCount < index)
        AddItemToList(value);
    if (index >= 1)
        StoreAt(index, SInt32(value));
}

long CListObject::AddItemToList(long value)
{
    const long position = FindInsertedPosition(value);
    InsertItem(position, value);
    // The next value is tried first just after this one.
    mHint = SInt32(position + 1);
    return position;
}

void CListObject::InsertItem(long index, long value)
{
    // An index below 1 becomes 1; one past mCount + 1 is ignored.
    if (index <= 0)
        index = 1;
    if (index > mCount + 1)
        return;
    SetCount(mCount + 1);
    Ptr items = Items();
    // SetCount has already raised mCount. With the count going from 3 to 4 and index 2, the 2
    // values at 2 and 3 move to 3 and 4.
    std::memmove(items + index * 4, items + (index - 1) * 4, std::size_t(mCount - index) * 4);
    StoreAt(index, SInt32(value));
}

long CListObject::FindItemInList(long value)
{
    for (long i = 1; i <= mCount; ++i)
        if (ValueAt(i) == value)
            return i;
    return 0;
}

long CListObject::FindInsertedPosition(long value)
{
    // Without a comparator a value is appended.
    if (mComparator == nullptr)
        return mCount + 1;
    if (const long position = PositionNearHint(value))
        return position;
    CSmartIndex search(1, mCount);
    long index = 1;
    SInt32 result = 0;
    while (!search.Finished()) {
        index = search.GetIndex();
        // CompareItem is positive when the value sorts after the entry, and that is what SetResult
        // is told.
        result = CompareItem(index, value);
        if (result == 0)
            break;
        search.SetResult(result > 0);
    }
    // An equal value is placed before the matching entry; otherwise it goes after the last probe
    // if it sorts after it.
    return result > 0 ? index + 1 : index;
}

// Values often come in order, or each just after the one added before it (a level's
// second folder beside its first): a few comparisons then place them. Only a place
// strictly between two neighbours is taken, which in an ordered list is the one the
// binary search finds; 0 otherwise.
long CListObject::PositionNearHint(long value)
{
    constexpr long kSteps = 3;
    // The hint is refused if it is out of range, or if the value does not sort strictly after the
    // entry before it.
    if (mHint < 1 || mHint > mCount + 1 || (mHint > 1 && CompareItem(mHint - 1, value) <= 0))
        return 0;
    for (long index = mHint; index < mHint + kSteps; ++index) {
        // Past the end counts as "sorts before", so a hint of mCount + 1 appends; with mHint 4 and
        // mCount 3 the result is 4.
        const SInt32 result = index > mCount ? -1 : CompareItem(index, value);
        if (result < 0)
            return index;
        // An equal entry is left to the binary search to place.
        if (result == 0)
            return 0;
    }
    return 0;
}

void CListObject::MoveItemToIndex(long from, long to)
{
    if (from < 1 || from > mCount || to < 1 || to > mCount || from == to)
        return;
    const SInt32 value = ValueAt(from);
    Ptr items = Items();
    // Moving from 2 to 5 shifts entries 3 to 5 down to 2 to 4, and the saved value then goes to 5.
    if (from < to)
        std::memmove(items + (from - 1) * 4, items + from * 4, std::size_t(to - from) * 4);
    else
        std::memmove(items + to * 4, items + (to - 1) * 4, std::size_t(from - to) * 4);
    StoreAt(to, value);
    mChanged = true;
}

void CListObject::RemoveNthItem(long index)
{
    // The qualified call runs this class's RemoveItems even if a subclass overrides it.
    CListObject::RemoveItems(index, 1);
}

void CListObject::RemoveItems(long first, long n)
{
    if (first <= 0 || first > mCount || n <= 0)
        return;
    // Removal stops at the end: first 3 and n 10 on 5 values remove entries 3 to 5.
    const long last = first + n - 1 < mCount ? first + n - 1 : mCount;
    const long removed = last - first + 1;
    // Values taken from the front only move the start of the live values, so a list
    // consumed from its front costs the same per value at any length; the free slots
    // are given back once they outnumber the live values.
    if (first == 1) {
        mFirst += SInt32(removed);
    } else {
        Ptr items = Items();
        std::memmove(items + (first - 1) * 4, items + last * 4, std::size_t(mCount - last) * 4);
    }
    mCount -= SInt32(removed);
    // Example: mFirst 5 and 4 live values; the 4 values move to the block's start and the skipped
    // slots are freed by SetCount.
    if (mFirst > mCount) {
        std::memmove(mItems.GetPtr(), Items(), std::size_t(mCount) * 4);
        mFirst = 0;
    }
    // Shrinks the block to fit and clears the hint.
    SetCount(mCount);
}

void CListObject::RemoveAllItems()
{
    mFirst = 0;
    SetCount(0);
}

void CListObject::ShiftValues(long from, long delta)
{
    // Adds delta to every value at or above from; with from 10 and delta 1, 9 stays and 10 becomes
    // 11. The order is not restored.
    for (long i = 1; i <= mCount; ++i) {
        const SInt32 value = ValueAt(i);
        if (value >= from)
            StoreAt(i, SInt32(value + delta));
    }
}

SInt32 CListObject::CompareValues(long a, long b)
{
    return mComparator->Compare(a, b);
}

SInt32 CListObject::Compare2Items(long i, long j)
{
    if (mComparator == nullptr)
        return 0;
    const SInt32 result = CompareValues(GetNthItem(i), GetNthItem(j));
    // A reversed comparator flips the sign, so all sorting runs the other way.
    return mComparator->IsReverse() ? -result : result;
}

SInt32 CListObject::CompareItem(long index, long value)
{
    if (mComparator == nullptr)
        return 0;
    const SInt32 result = CompareValues(value, GetNthItem(index));
    return mComparator->IsReverse() ? -result : result;
}

long CListObject::SortList(Boolean canStop, long keepValue, Boolean showProgress)
{
    // Lists of 0 or 1 values are already sorted; no cursor is shown.
    if (mCount < 2)
        return mCount;
    StBusyCursor busy;
    long i = 1;
    if (keepValue != 0) {
        const long e = FindItemInList(keepValue);
        if (e != 0) {
            // If keepValue already sorts between its neighbours, its position is returned and the
            // list is left as it is.
            if ((e == 1 || Compare2Items(e - 1, e) <= 0) && (e == mCount || Compare2Items(e, e + 1) <= 0))
                return e;
            // Otherwise it is moved to the end and the loop starts at mCount - 1, so only that
            // value is placed and the rest stays as it stands.
            MoveItemToIndex(e, mCount);
            i = mCount - 1;
        }
    }
    UTime::ClearTime(kSortDialogDelay);
    std::unique_ptr<CSortProgress> progress;
    for (; i < mCount; ++i) {
        // The progress object is made by the hook at the first check that finds the time elapsed.
        // A stop request is honoured only when canStop is set.
        if (i % kSortCheckEvery == 0 && showProgress && UTime::ElapsedTime(kSortRefreshTicks)) {
            if (progress == nullptr && sSortProgressHook != nullptr)
                progress = sSortProgressHook(canStop);
            if (progress != nullptr && progress->WantToStop(i, mCount) && canStop)
                break;
        }
        // Values 1..i are sorted; i + 1 moves only if it sorts before i.
        if (Compare2Items(i + 1, i) < 0)
            PlaceItem(i);
    }
    // The kept value's new position, or 0 when none was asked for.
    return keepValue == 0 ? 0 : FindItemInList(keepValue);
}

// Moves value i + 1 to its place among the sorted values 1..i: a binary search comes
// near it, then a short scan finds the first value it sorts before, which keeps equal
// values in their order.
void CListObject::PlaceItem(long i)
{
    // Example: values 10, 20, 30, 40, 50 with 25 at 6 and i = 5. e starts at 8, then goes to 4,
    // then 2, and ends at 3. It steps back to 2, and the scan finds 30 at 3, so 25 moves to 3.
    long e = 1;
    while (e < i)
        e *= 2;
    for (long f = e / 2; f >= 1; f /= 2) {
        if (e >= i || Compare2Items(i + 1, e) < 0)
            e -= f;
        else
            e += f;
    }
    // The binary search can stop one past the place, so the scan starts one earlier.
    if (e > 1)
        e -= 1;
    for (; e <= i; ++e) {
        if (Compare2Items(i + 1, e) < 0) {
            MoveItemToIndex(i + 1, e);
            return;
        }
    }
}

long CListObject::WriteToBytes(std::vector<UInt8>& out, Boolean)
{
    const std::size_t start = out.size();
    // The length is written in bytes, not values.
    AppendBigEndian32(out, UInt32(mCount) * 4);
    for (long i = 1; i <= mCount; ++i)
        AppendBigEndian32(out, UInt32(ValueAt(i)));
    // Returns the number of bytes this call appended.
    return long(out.size() - start);
}

ListReadResult CListObject::ReadFromBytes(std::span<const UInt8> bytes, Boolean withIndex)
{
    return DecodeBytes(bytes, withIndex, false);
}

ListReadResult CListObject::AddFromBytes(std::span<const UInt8> bytes, Boolean withIndex)
{
    return DecodeBytes(bytes, withIndex, true);
}

ListReadResult CListObject::DecodeBytes(std::span<const UInt8> bytes, Boolean, Boolean append)
{
    // Replacing clears the list first. A failed read keeps the values already added, while an
    // appending read refuses a record with no values.
    if (!append)
        RemoveAllItems();
    BigEndianReader reader(bytes);
    SInt32 length;
    reader.Read32(length);
    if (length < 0 || length % 4 != 0 || (append && length == 0))
        return {false, reader.Consumed()};
    for (SInt32 i = 0; i < length / 4; ++i) {
        SInt32 value;
        if (!reader.Read32(value))
            return {false, reader.Consumed()};
        // Values are appended in stored order, without the comparator.
        InsertItem(mCount + 1, value);
    }
    // On success 4 + 4 × n bytes were consumed.
    return {true, reader.Consumed()};
}
