#pragma once
// A folder row of the edit list window: it expands into the folder's items.

#include "lists/CEditListFileItem.h"

class CEditListDirectoryItem : public CEditListFileItem {
public:
    using CEditListFileItem::CEditListFileItem;

    Boolean CanExpand() const override { return true; }

protected:
    void ExpandSelf() override;
};
