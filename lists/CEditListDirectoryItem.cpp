/*
 * Expanding asks the table, when it is an edit list table, to add the folder's rows.
 */
#include "lists/CEditListDirectoryItem.h"

#include "lists/CListEditList.h"

void CEditListDirectoryItem::ExpandSelf()
{
    if (auto* table = dynamic_cast<CListEditList*>(GetOutlineTable()))
        table->ExpandFolder(this);
}
