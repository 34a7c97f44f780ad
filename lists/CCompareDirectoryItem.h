#pragma once
// A folder's row of the comparison: its rows are built from the flat list when it is
// expanded.

#include "lists/CCompareFileItem.h"

class CCompareDirectoryItem : public CCompareFileItem {
public:
    using CCompareFileItem::CCompareFileItem;

    Boolean CanExpand() const override { return true; }

protected:
    void ExpandSelf() override;
};
