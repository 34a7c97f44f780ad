/*
 * Expanding adds the folder's rows from the entries after its index.
 */
#include "lists/CCompareDirectoryItem.h"

#include "lists/CListCompare.h"

void CCompareDirectoryItem::ExpandSelf()
{
    GetList()->ExpandFolder(this, GetIndex());
}
