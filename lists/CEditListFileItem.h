#pragma once
// A row of the edit list window: an item of the browsed volume. The first column
// shows it; the second shows it again when the edited list holds it, with the number
// of entries below it, or in bold when it stands whole.

#include "platform/Files.h"
#include "ui/COutlineItem.h"

class CListEditList;

class CEditListFileItem : public COutlineItem {
public:
    static constexpr long kNotLookedUp = -1;

    explicit CEditListFileItem(const FSSpec& spec) : mSpec(spec) {}

    const FSSpec& GetSpec() const { return mSpec; }
    // The item's entry in the list (0: none), looked up when not yet known.
    long GetListIndex();
    void ForgetListIndex() { mListIndex = kNotLookedUp; }

    // A control-click shows, after the click's own work, what the list holds below the
    // row's item.
    void ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown) override;

protected:
    void GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord) override;
    CListEditList* GetTable() const;

    FSSpec mSpec;

private:
    long mListIndex = kNotLookedUp;
};
