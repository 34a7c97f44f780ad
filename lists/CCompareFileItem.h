#pragma once
// A row of the comparison's outline: it knows only the index of its record in the
// list's flat list. A double click sends the table's double-click message.

#include "ui/COutlineItem.h"

class CListCompare;

class CCompareFileItem : public COutlineItem {
public:
    explicit CCompareFileItem(long index) : mIndex(index) {}

    long GetIndex() const { return mIndex; }

    void DoubleClick(const STableCell& cell, const SMouseDownEvent& mouseDown, const SOutlineDrawContents& contents,
                     Boolean hitText) override;

protected:
    void GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord) override;
    CListCompare* GetList() const;

private:
    long mIndex;
};
