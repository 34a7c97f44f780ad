#pragma once
// Orders bootable list records by name, accents and case folded: the order of the
// siblings in an edited list.

#include "toolkit/CComparator.h"

class CComparatorFilters : public CComparator {
public:
    // a and b are the addresses of two records.
    SInt32 Compare(long a, long b) override;
};
