/*
 * Fills in a row's look before it is drawn: its name, size, selection and style.
 */
#include "lists/CApplicationFileItem.h"

#include "filesystem/UFile.h"
#include "filesystem/UVolumeChoice.h"
#include "framework/QuickDraw.h"
#include "lists/CListApplications.h"
#include "lists/UListRows.h"

void CApplicationFileItem::GetDrawContentsExtraSelf(const STableCell&, SOutlineDrawContentsExtra& ioRecord)
{
    // A Pascal string: length byte 4, then ".app". Subtracting it from the name's length byte
    // drops the suffix, as "Edit.app" 8 → "Edit" 4.
    static const UInt8 kAppSuffix[] = "\4.app";
    SOutlineDrawContents& contents = ioRecord.contents;
    if (!UListRows::GetItemLook(mSpec, ioRecord))
        return;
    contents.outShowSelection = CListApplications::CanBeCopiedRemoved(this);
    StringPtr text = contents.outTextString;
    if (mIsApplication && UFile::IsMacOSXApplicationFolder(text))
        text[0] = UInt8(text[0] - kAppSuffix[0]);
    // kSizeUnknown (-1) and zero show no size.
    if (mSizeKB > 0) {
        Str255 size;
        UVolumeChoice::GetSize(static_cast<unsigned long>(mSizeKB), size);
        UListRows::AppendInParentheses(text, size);
    }
    if (mIsApplication)
        contents.outTextStyle = SInt16(contents.outTextStyle | bold);
}
