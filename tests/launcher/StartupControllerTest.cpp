/*
 * Tests the startup disk chooser. HoldsSystem judges from the files in a folder whether it holds a
 * Linux system: the cases need an os-release under etc or usr/lib and a kernel in boot or at the
 * root. The other tests mount loop volumes and so need root. InstalledSystems lists the startup
 * volume first, then mounted volumes that hold a system. StartupController shows one checkable
 * button per volume in the first row of the DiskList table, and enables Set only once another
 * volume is chosen.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "launcher/StartupController.h"
#include "launcher/StartupVolumes.h"
#include "tests/launcher/LauncherTestSupport.h"
#include "tests/support/LoopVolume.h"

namespace {

using namespace launchertest;

// Writes a release file and a kernel at the given paths relative to root.
void MakeSystem(const fs::path& root, const std::string& release, const std::string& kernel)
{
    WriteFile(root / release, "ID=debian\n");
    WriteFile(root / kernel, "kernel");
}

// `files` are paths relative to a fresh folder; each is written with content x.
struct SystemCase {
    const char* what;
    std::vector<std::string> files; // "@x": a link whose target is absent
    bool holds;
};

class StartupVolumesSystem : public ::testing::TestWithParam<SystemCase> {};

TEST_P(StartupVolumesSystem, TellsAFolderThatHoldsALinuxSystem)
{
    testsupport::TempFolder root;
    for (const std::string& file : GetParam().files) {
        // The link points to an absolute path that does not exist on the test machine. The case
        // still expects true, so a kernel link counts even when its target is absent.
        if (file.starts_with("@"))
            fs::create_symlink("/nonexistent/boot/vmlinuz-6.1.0", root / file.substr(1));
        else
            WriteFile(root / file, "x");
    }
    EXPECT_EQ(StartupVolumes::HoldsSystem(QString::fromStdString(root.Path().string())), GetParam().holds)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupVolumesSystem,
    ::testing::Values(SystemCase{"release and kernel in boot", {"etc/os-release", "boot/vmlinuz-6.1.0-amd64"}, true},
                      SystemCase{"release under usr and kernel at the root", {"usr/lib/os-release", "vmlinuz"}, true},
                      SystemCase{"no kernel", {"etc/os-release", "boot/initrd.img"}, false},
                      SystemCase{"a kernel link to the volume's own system", {"etc/os-release", "@vmlinuz"}, true},
                      SystemCase{"no release", {"boot/vmlinuz-6.1.0-amd64"}, false},
                      SystemCase{"empty", {}, false}));

class StartupControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
    }

    // Reads row 0 of DiskList, one button per column, in column order.
    QList<QToolButton*> VolumeButtons(StartupController& controller)
    {
        auto* table = controller.findChild<QTableWidget*>("DiskList");
        QList<QToolButton*> buttons;
        for (int column = 0; column < table->columnCount(); ++column)
            buttons.append(qobject_cast<QToolButton*>(table->cellWidget(0, column)));
        return buttons;
    }
};

// bare has a kernel but no release, so it must be left out, while system has both. The volume's
// name must be its loop volume's label.
TEST_F(StartupControllerTest, OffersTheStartupVolumeAndVolumesThatHoldASystem)
{
    testsupport::LoopVolume bare("LauncherBare");
    testsupport::LoopVolume system("LauncherSystem");
    WriteFile(bare / "boot/vmlinuz-6.1.0", "kernel");
    MakeSystem(system.MountPoint(), "etc/os-release", "boot/vmlinuz-6.1.0-amd64");

    const QList<VolumeRecord> volumes = StartupVolumes::InstalledSystems();
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(volumes.first().mountPoint, "/");
    QStringList mountPoints;
    for (const VolumeRecord& volume : volumes.mid(1)) {
        mountPoints.append(volume.mountPoint);
        EXPECT_TRUE(StartupVolumes::HoldsSystem(volume.mountPoint)) << volume.mountPoint.toStdString();
    }
    EXPECT_TRUE(mountPoints.contains(QString::fromStdString(system.MountPoint().string())));
    EXPECT_FALSE(mountPoints.contains(QString::fromStdString(bare.MountPoint().string())));
    for (const VolumeRecord& volume : volumes) {
        if (volume.mountPoint == QString::fromStdString(system.MountPoint().string())) {
            EXPECT_EQ(volume.name, "LauncherSystem");
        }
    }

    QWidget window;
    window.resize(600, 400);
    window.show();
    // The chooser's parent is a shown window. After open, there must be one button per volume in
    // the same order, each with the volume's name, a fixed 136 by 80 size, and checkable.
    StartupController controller(&window);
    controller.open();
    const QList<QToolButton*> buttons = VolumeButtons(controller);
    ASSERT_EQ(buttons.size(), volumes.size());
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), volumes[i].name);
        EXPECT_EQ(buttons[i]->size(), QSize(136, 80));
        EXPECT_TRUE(buttons[i]->isCheckable());
    }
    SaveForInspection(controller.grab().toImage(), "startup-disk");
}

// At open, the field shows the first button's name and Set is disabled. Choosing another volume
// enables Set and checks that button. Clicking the first button again unchecks the chosen one and
// puts the first name back in the field.
TEST_F(StartupControllerTest, ClickingAVolumeChoosesIt)
{
    testsupport::LoopVolume system("LauncherChoice");
    MakeSystem(system.MountPoint(), "usr/lib/os-release", "vmlinuz");
    QWidget window;
    window.show();
    StartupController controller(&window);
    controller.open();
    auto* set = controller.findChild<QPushButton*>("SetButton");
    auto* field = controller.findChild<QLineEdit*>("NextVolumeBootTF");
    const QList<QToolButton*> buttons = VolumeButtons(controller);
    ASSERT_GE(buttons.size(), 2);
    EXPECT_FALSE(set->isEnabled());
    EXPECT_EQ(field->text(), buttons.first()->text());

    QToolButton* chosen = nullptr;
    for (QToolButton* button : buttons) {
        if (button->text() == "LauncherChoice")
            chosen = button;
    }
    ASSERT_NE(chosen, nullptr);
    chosen->click();
    EXPECT_TRUE(set->isEnabled());
    EXPECT_EQ(field->text(), "LauncherChoice");
    EXPECT_TRUE(chosen->isChecked());
    buttons.first()->click();
    EXPECT_FALSE(chosen->isChecked());
    EXPECT_EQ(field->text(), buttons.first()->text());
    SaveForInspection(controller.grab().toImage(), "startup-disk-chosen");
}

// Cancel must emit StartupSheetClose exactly once and hide the chooser, even after a volume was
// clicked.
TEST_F(StartupControllerTest, CancellingAsksToClose)
{
    QWidget window;
    window.show();
    StartupController controller(&window);
    int closes = 0;
    QObject::connect(&controller, &StartupController::StartupSheetClose, [&] { ++closes; });
    controller.open();
    VolumeButtons(controller).first()->click();
    controller.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller.isVisible());
}

} // namespace
