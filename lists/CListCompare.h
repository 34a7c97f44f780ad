#pragma once
// The outline of a folder comparison (pane 16 of window 231, class 'LCmp'): the flat
// list of what the walk reported (CCompareList), shown through the display mask.
// A row holds only the index of its record; a folder's rows are built when it is
// expanded. Columns: the item on the first volume; three markers (only on the second
// volume or size; not compared or date; only on the first or owners); the item on
// the second volume.
//
// While the walk runs, rows of the first level are added as their records arrive; a
// change of mask rebuilds every row.

#include <memory>
#include <vector>

#include "engine/CCompareList.h"
#include "ui/COutlineTable.h"

class CCompareFileItem;
struct SOutlineDrawContentsExtra;

class CListCompare : public COutlineTable, public CCompareSink {
public:
    explicit CListCompare(QWidget* container);
    ~CListCompare() override;

    void SetVolumes(SInt16 first, SInt16 second);
    // A record of the walk.
    void AddItem(const CompareStruct& record) override;
    const CCompareList& GetList() const { return mList; }

    UInt16 GetMask() const { return mMask; }
    // A different mask rebuilds the outline.
    void SetMask(UInt16 mask);
    // Bits meet the mask when they share one with it.
    Boolean MeetsMask(UInt8 bits) const { return (bits & mMask) != 0; }

    // The rows under `parent` from the entries after `index`; without parent, the
    // rows of the first level in place of every row.
    void ExpandFolder(CCompareFileItem* parent, long index);

    // Entry `index`'s item on each volume; volume 0 for a side where it is not.
    void GetItemSpec(long index, FSSpec* first, FSSpec* second) const;
    // The contents of one of the row's cells.
    void GetInfo(const STableCell& cell, const CCompareFileItem& row, SOutlineDrawContentsExtra& ioRecord) const;
    // The entries that meet the mask: those within entry `index`'s folder, or all with 0.
    long CountShown(long index) const;

private:
    // Rows for the entries of the first level from mPendingTopEntry on.
    void AddFirstLevelRows();
    // The row of an entry whose bits, or those of its content, meet the mask; else null.
    std::unique_ptr<LOutlineItem> MakeShownRow(long index) const;
    int LevelAt(long index) const;
    // The item on `volume` reached through the names of the entries of `path`.
    void FindItem(const std::vector<long>& path, SInt16 volume, FSSpec* item) const;
    void FillItemCell(const FSSpec& item, const CompareStruct& entry, SOutlineDrawContentsExtra& ioRecord) const;

    CCompareList mList;
    SInt16 mFirstVolume = 0;
    SInt16 mSecondVolume = 0;
    UInt16 mMask = 0;
    // The first entry of the first level not yet given a row while the walk runs; a
    // folder without a row stays here, since its content may still make it shown.
    long mPendingTopEntry = 1;
};
