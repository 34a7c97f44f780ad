#pragma once
// The application lists of the disc builder's panel (class 'LApC'): one folder
// hierarchy, its applications as rows and its plain folders as rows to expand. An
// application is a package ("X.app") or a file of the application classes of
// UFile::GetFileType (on Linux, an executable). Other files are not listed.

#include "ui/COutlineTable.h"

class CApplicationFileItem;
struct FSSpec;

class CListApplications : public COutlineTable {
public:
    explicit CListApplications(QWidget* container);

    // Lists `folder` under `parent`, in catalog order; without parent, in place of
    // every row.
    void ExpandFolder(CApplicationFileItem* parent, FSSpec* folder);
    // An application other than the disc's own launcher.
    static Boolean CanBeCopiedRemoved(const CApplicationFileItem* item);
};
