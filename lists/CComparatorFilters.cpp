/*
 * Compares two bootable list records, given as addresses, by the names that follow their headers.
 */
#include "lists/CComparatorFilters.h"

#include "toolkit/CStr255.h"
#include "toolkit/UBootableList.h"

SInt32 CComparatorFilters::Compare(long a, long b)
{
    const auto* first = reinterpret_cast<const UInt8*>(a);
    const auto* second = reinterpret_cast<const UInt8*>(b);
    return CStr255::CompareAccentedPStrings(first + UBootableList::kHeaderSize, second + UBootableList::kHeaderSize);
}
