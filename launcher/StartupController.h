#pragma once
// The startup disk chooser, shown as a sheet on the launcher's window: one large toggle
// button per volume that can start the machine, in one row. Confirming blesses the
// chosen volume for the next start with our `bless` at its fixed place; the sheet then
// asks to be closed with StartupSheetClose, as it does when cancelled.

#include <QDialog>
#include <QList>
#include <QString>

#include "launcher/StartupVolumes.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableWidget;

class StartupController : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kBless = "/usr/sbin/bless";

    explicit StartupController(QWidget* parent);

signals:
    void StartupSheetClose();

private:
    void ButtonAction(int volume);
    void SetDisk();

    QTableWidget* DiskList;
    QPushButton* SetButton;
    QLineEdit* NextVolumeBootTF;
    QButtonGroup* mButtons;
    QList<VolumeRecord> mSystemDisks;
    QString mBootVolume;
    int mChosen = -1; // the volume clicked: names need not differ
};
