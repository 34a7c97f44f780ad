/*
 * Expansion lists mSpec's contents through the owning table, when that table is a
 * CListApplications.
 */
#include "lists/CApplicationDirectoryItem.h"

#include "lists/CListApplications.h"

void CApplicationDirectoryItem::ExpandSelf()
{
    if (auto* table = dynamic_cast<CListApplications*>(GetOutlineTable()))
        table->ExpandFolder(this, &mSpec);
}
