#pragma once
// A row of the volumes window: one mounted volume, whose figures are read again each
// time the row is drawn.

#include "ui/COutlineItem.h"

class CVolumesFileItem : public COutlineItem {
public:
    static constexpr UInt32 kBarColumn = 7;

    explicit CVolumesFileItem(short volume) : mVolume(volume) {}

    short GetVolume() const { return mVolume; }


    // The name's colour: red for a locked volume, blue for a server's, else black.
    static RGBColor NameColor(Boolean server, Boolean locked);
    // The bar's right edge for `kilobytes` of `largest` over `width` pixels from `left`.
    static SInt16 BarEdge(SInt16 left, SInt16 width, unsigned long kilobytes, unsigned long largest);

protected:
    void GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord) override;
    // The size bar of column 7.
    void DrawExtra(const STableCell& cell, const Rect& cellFrame, SOutlineDrawContentsExtra& ioRecord) override;

private:
    short mVolume;
};
