#include "lists/CApplicationFileItem.h"

#include "filesystem/UFile.h"
#include "filesystem/UVolumeChoice.h"
#include "framework/QuickDraw.h"
#include "lists/UListRows.h"
#include "lists/CListApplications.h"
#include "toolkit/CStr255.h"

void CApplicationFileItem::GetDrawContentsExtraSelf(const STableCell&, SOutlineDrawContentsExtra& ioRecord)
{
    static const UInt8 kAppSuffix[] = "\4.app";
    SOutlineDrawContents& contents = ioRecord.contents;
    CInfoPBRec pb{};
    if (UFile::GetFileInfos(mSpec.vRefNum, mSpec.parID, mSpec.name, &pb) != noErr)
        return;
    contents.outShowSelection = CListApplications::CanBeCopiedRemoved(this);
    Str255 text;
    UFile::GetFileLongName(mSpec.vRefNum, mSpec.parID, mSpec.name, text);
    if (mIsApplication && UFile::IsMacOSXApplicationFolder(text))
        text[0] = UInt8(text[0] - kAppSuffix[0]);
    if (mSizeKB > 0) {
        Str255 size;
        UVolumeChoice::GetSize(static_cast<unsigned long>(mSizeKB), size);
        UListRows::AppendInParentheses(text, size);
    }
    CStr255::CopyPString(text, contents.outTextString);
    contents.outHasIcon = UFile::GetFileIconRef(mSpec.vRefNum, mSpec.parID, mSpec.name, &ioRecord.iconRef) == noErr;
    SInt16 style = UListRows::FinderStyle(pb);
    if (mIsApplication)
        style |= bold;
    contents.outTextStyle = style;
}
