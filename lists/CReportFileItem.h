#pragma once
// The report window's rows: an entry of the report's log, by its index. A double
// click shows the item in the desktop's file manager when it still exists.

#include "ui/COutlineItem.h"

class CListReport;

class CReportFileItem : public COutlineItem {
public:
    explicit CReportFileItem(long index) : mIndex(index) {}

    long GetIndex() const { return mIndex; }

    void DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean) override;

protected:
    void GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord) override;
    CListReport* GetList() const;

private:
    long mIndex;
};

// A folder the run entered: its rows are built when it is expanded.
class CReportDirectoryItem : public CReportFileItem {
public:
    using CReportFileItem::CReportFileItem;

    Boolean CanExpand() const override { return true; }

protected:
    void ExpandSelf() override;
};
