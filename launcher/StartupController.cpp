/*
 * Builds the startup disk sheet from StartupVolumes::InstalledSystems: each volume gets a
 * checkable tool button in a single table row. The buttons are grouped so that each id is its
 * index in mSystemDisks. Clicking a button records the choice and enables Set; Set runs bless on
 * that volume's mount point and accepts. Both accept and Cancel end in finished, which is passed
 * on as StartupSheetClose.
 */
#include "launcher/StartupController.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each button is sized to exactly one cell, so these values are also the column width and the row
// height.
constexpr int kColumnWidth = 136;
constexpr int kRowHeight = 80;

} // namespace

StartupController::StartupController(QWidget* parent)
    : QDialog(parent), DiskList(new QTableWidget(this)), SetButton(new QPushButton(tr("Set"), this)),
      NextVolumeBootTF(new QLineEdit(this)), mButtons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("StartupDisk"));
    setWindowTitle(tr("Startup Disk"));
    setWindowModality(Qt::WindowModal);

    mSystemDisks = StartupVolumes::InstalledSystems();
    // Never empty, because "/" is always listed first; the field starts with the startup volume's
    // name.
    mBootVolume = mSystemDisks.first().name;

    DiskList->setObjectName(QStringLiteral("DiskList"));
    DiskList->setRowCount(1);
    DiskList->setColumnCount(int(mSystemDisks.size()));
    DiskList->horizontalHeader()->hide();
    DiskList->verticalHeader()->hide();
    DiskList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DiskList->horizontalHeader()->setMinimumSectionSize(40);
    DiskList->setRowHeight(0, kRowHeight);
    DiskList->setSelectionMode(QAbstractItemView::NoSelection);
    DiskList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DiskList->setShowGrid(false);
    DiskList->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
    // Room for the row and for the scroll bar that many volumes bring.
    DiskList->setFixedHeight(kRowHeight + 2 * DiskList->frameWidth() +
                             DiskList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const QIcon icon =
        QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon));
    // Button ids are column numbers, which idClicked hands to ButtonAction as the index into
    // mSystemDisks.
    for (int column = 0; column < mSystemDisks.size(); ++column) {
        DiskList->setColumnWidth(column, kColumnWidth);
        auto* button = new QToolButton;
        button->setText(mSystemDisks[column].name);
        button->setToolTip(mSystemDisks[column].mountPoint);
        button->setIcon(icon);
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setFixedSize(kColumnWidth, kRowHeight);
        // A QButtonGroup is exclusive by default, so only the last clicked button stays checked.
        mButtons->addButton(button, column);
        DiskList->setCellWidget(0, column, button);
    }
    connect(mButtons, &QButtonGroup::idClicked, this, &StartupController::ButtonAction);

    SetButton->setObjectName(QStringLiteral("SetButton"));
    // Set stays disabled until ButtonAction sets mChosen.
    SetButton->setEnabled(false);
    NextVolumeBootTF->setObjectName(QStringLiteral("NextVolumeBootTF"));
    NextVolumeBootTF->setReadOnly(true);
    NextVolumeBootTF->setText(mBootVolume);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(SetButton, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(SetButton, &QPushButton::clicked, this, &StartupController::SetDisk);
    // Escape and the window's close button cancel too.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // finished fires on accept and on reject alike, so the controller hears of every closing.
    connect(this, &QDialog::finished, this, &StartupController::StartupSheetClose);

    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(tr("Next startup disk:"), this));
    field->addWidget(NextVolumeBootTF, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose the system to start the computer from next time:"), this));
    layout->addWidget(DiskList);
    layout->addLayout(field);
    layout->addWidget(buttons);
    // At least four columns wide: 2 volumes give 4 × 136 + 40 = 584 pixels, and 6 give 856.
    resize(std::max(4, int(mSystemDisks.size())) * kColumnWidth + 40, sizeHint().height());
}

void StartupController::ButtonAction(int volume)
{
    SetButton->setEnabled(true);
    mChosen = volume;
    mBootVolume = mSystemDisks[volume].name;
    NextVolumeBootTF->setText(mBootVolume);
}

void StartupController::SetDisk()
{
    if (mChosen >= 0) {
        // A failing bless is not reported: the choice simply does not take effect.
        QProcess::execute(QString::fromLatin1(kBless), {QStringLiteral("-mount"), mSystemDisks[mChosen].mountPoint,
                                                        QStringLiteral("-setBoot")});
    }
    // execute blocks until bless ends; the sheet then closes through finished.
    accept();
}
