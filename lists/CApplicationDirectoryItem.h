#pragma once
// A plain folder of an application list: it can always be expanded, into its own
// applications and folders.

#include "lists/CApplicationFileItem.h"

class CApplicationDirectoryItem : public CApplicationFileItem {
public:
    explicit CApplicationDirectoryItem(const FSSpec& spec) : CApplicationFileItem(spec, false) {}

    Boolean CanExpand() const override { return true; }

protected:
    void ExpandSelf() override;
};
