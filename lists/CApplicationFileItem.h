#pragma once
// A row of an application list (CListApplications): an application, or (as
// CApplicationDirectoryItem) a plain folder. It shows the item's name without ".app",
// its size once the main window has computed it, its icon, and bold for an application.

#include "platform/Files.h"
#include "ui/COutlineItem.h"

class CApplicationFileItem : public COutlineItem {
public:
    static constexpr long kSizeUnknown = -1;

    explicit CApplicationFileItem(const FSSpec& spec, Boolean isApplication = true)
        : mSpec(spec), mIsApplication(isApplication)
    {
    }

    const FSSpec& GetSpec() const { return mSpec; }
    Boolean IsApplication() const { return mIsApplication; }
    // Kilobytes; kSizeUnknown until computed.
    long GetSizeKB() const { return mSizeKB; }
    void SetSizeKB(long kilobytes) { mSizeKB = kilobytes; }

protected:
    void GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord) override;

    FSSpec mSpec;

private:
    long mSizeKB = kSizeUnknown;
    Boolean mIsApplication;
};
