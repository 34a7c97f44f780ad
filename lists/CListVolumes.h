#pragma once
// The volumes window's table (pane 16, class 'LVol'): a row for each mounted volume
// the application accepts, with its sizes, counts and a bar that compares its size
// with the largest one's.

#include <vector>

#include "ui/COutlineTable.h"

class CVolumesFileItem;

class CListVolumes : public COutlineTable {
public:
    explicit CListVolumes(QWidget* container);

    // Clear goes to the window as Select All does.
    Boolean ObeyCommand(CommandT command, void* ioParam) override;

    // Replaces every row.
    void ExpandFolder();
    // The mounted volumes the application accepts, in the system's order.
    static std::vector<short> GetAcceptedVolumes();
    // Whether the rows are those volumes.
    Boolean ShowsVolumes(const std::vector<short>& volumes) const;
    // In kilobytes; 0 until the rows are built.
    unsigned long GetLargestTotal() const { return mLargestTotal; }
    CVolumesFileItem* GetRow(std::size_t index) const;
    std::size_t GetRowCount() const { return GetFirstLevelItems().size(); }

private:
    unsigned long mLargestTotal = 0;
};
