#pragma once
// A row of the application's list windows: it draws its cells itself (icon, text,
// then DrawExtra), shows its selection on the text and the icon, and tells clicks on
// the icon or the text from clicks on empty space.
//
// Subclasses fill the record in GetDrawContentsExtraSelf. A row shows its icon as an
// icon reference or as a colour icon ('cicn' resource), tested in that order, and only
// with the has-icon flag set. The record holds one count of its icon reference and
// gives it back when it goes: a row that keeps an icon of its own acquires a count
// for the record (AcquireIconRef).

#include "framework/LOutlineItem.h"
#include "platform/Icons.h"

struct SOutlineDrawContentsExtra {
    SOutlineDrawContentsExtra() = default;
    virtual ~SOutlineDrawContentsExtra();
    SOutlineDrawContentsExtra(const SOutlineDrawContentsExtra&) = delete;
    SOutlineDrawContentsExtra& operator=(const SOutlineDrawContentsExtra&) = delete;

    SOutlineDrawContents contents{};
    IconRef iconRef = nullptr;
    SInt16 cIconID = 0;
};

class COutlineItem : public LOutlineItem {
public:
    void GetDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents) override;
    void DrawCell(const STableCell& cell, const Rect& cellFrame) override;
    void ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown) override;
    void RefreshSelection(const STableCell& cell) override;

    // Reset, then the subclass's contents, then the layout.
    virtual void GetDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord);

protected:
    virtual void GetDrawContentsExtraSelf(const STableCell&, SOutlineDrawContentsExtra&) {}
    virtual void ResetDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord);
    virtual void PrepareDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord);
    // Only with the has-icon flag, and only when the icon ends left of the cell's right edge.
    virtual void DrawIcon(const STableCell& cell, const Rect& cellFrame, SOutlineDrawContentsExtra& ioRecord);
    // A selected row's text lies on the highlight colour in an active window, and is
    // framed in it in an inactive one.
    virtual void DrawText(const STableCell& cell, const Rect& cellFrame, SOutlineDrawContentsExtra& ioRecord);
    virtual void DrawExtra(const STableCell&, const Rect&, SOutlineDrawContentsExtra&) {}

private:
    Boolean ShowsSelection(const SOutlineDrawContentsExtra& record) const;
};
