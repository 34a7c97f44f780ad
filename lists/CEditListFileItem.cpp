#include "lists/CEditListFileItem.h"

#include <algorithm>

#include "filesystem/UFile.h"
#include "framework/QuickDraw.h"
#include "lists/UListRows.h"
#include "lists/CListEditList.h"
#include "toolkit/CStr255.h"

namespace {

// Column 2 lies right of column 1's disclosure triangle and icon.
constexpr SInt16 kListColumnShift = 17;
constexpr SInt16 kIndentStep = 12;

} // namespace

long CEditListFileItem::GetListIndex()
{
    if (mListIndex == kNotLookedUp) {
        auto* table = dynamic_cast<CListEditList*>(GetOutlineTable());
        mListIndex = table != nullptr ? table->GetItemInList(&mSpec) : 0;
    }
    return mListIndex;
}

void CEditListFileItem::GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    SOutlineDrawContents& contents = ioRecord.contents;
    CInfoPBRec pb{};
    if (UFile::GetFileInfos(mSpec.vRefNum, mSpec.parID, mSpec.name, &pb) != noErr)
        return;
    SInt16 style = UListRows::FinderStyle(pb);
    if (cell.col == 2) {
        const long index = GetListIndex();
        if (index == 0)
            return;
        contents.inIndent = SInt16(std::max(0, SInt16(GetIndentDepth() * kIndentStep) - kListColumnShift));
        const long descendants = dynamic_cast<CListEditList*>(GetOutlineTable())->DescendantsOf(index);
        Str255 text;
        UFile::GetFileLongName(mSpec.vRefNum, mSpec.parID, mSpec.name, text);
        if (descendants > 0) {
            Str255 count;
            CStr255::ConvLongToString(descendants, count, 0);
            UListRows::AppendInParentheses(text, count);
        } else {
            style |= bold;
        }
        CStr255::CopyPString(text, contents.outTextString);
    } else {
        contents.outShowSelection = true;
        UFile::GetFileLongName(mSpec.vRefNum, mSpec.parID, mSpec.name, contents.outTextString);
    }
    contents.outHasIcon = UFile::GetFileIconRef(mSpec.vRefNum, mSpec.parID, mSpec.name, &ioRecord.iconRef) == noErr;
    contents.outTextStyle = style;
}
