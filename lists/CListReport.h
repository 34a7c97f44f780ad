#pragma once
// The report window's outline (pane 16, class 'LRep'): the items of a report's log
// that failed, nested in the folders that hold them, looked up on the report's
// volume. It keeps its own copy of the entries.

#include <memory>

#include "engine/UReportFile.h"
#include "ui/COutlineTable.h"

class CListStructs;
class CReportFileItem;
struct SOutlineDrawContentsExtra;

class CListReport : public COutlineTable {
public:
    static constexpr ResIDT kErrorStrings = 131;

    explicit CListReport(QWidget* container);
    // Entry `index` of a log list.
    static LogEntryStruct GetEntry(CListStructs& log, long index);
    ~CListReport() override;

    // Copies the entries; the rows are built by ExpandFolder.
    void SetEntries(short volume, CListStructs& entries);
    CListStructs& GetEntries() const { return *mEntries; }

    // The rows of the entries directly under entry `index`, under `parent` (none and
    // 0: the first level, which replaces every row).
    void ExpandFolder(CReportFileItem* parent, long index);
    // False when a folder on the way or the item itself is no longer there.
    Boolean GetItemSpec(long index, FSSpec* outSpec) const;
    // Column 1: the item's name (and, when it is there, its icon); column 2: what failed.
    void GetInfo(const STableCell& cell, long index, SOutlineDrawContentsExtra& ioRecord) const;

private:
    int LevelAt(long index) const;

    std::unique_ptr<CListStructs> mEntries;
    short mVolume = 0;
};
