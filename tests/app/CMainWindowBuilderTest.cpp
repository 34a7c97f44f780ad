// The startable disc builder driven through the main window as a person would: a disk
// image made and mounted, a small system volume copied onto it through the stored
// list, the extra folders, applications added and removed, the burn onto an xorriso
// pseudo-drive, and the clean-up. Each step's panel is grabbed for a person to see.

#include <sys/stat.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>

#include "framework/QuickDraw.h"
#include "lists/CApplicationFileItem.h"
#include "lists/CListApplications.h"
#include "tests/app/BuilderTestSupport.h"

namespace {

using namespace buildertest;

// Every path below `root`, relative, without the file system's own lost+found.
std::set<std::string> Tree(const fs::path& root)
{
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Lexically: a link is named where it lies, not where it points.
        const std::string relative = it->path().lexically_relative(root).string();
        if (relative == "lost+found") {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(relative);
    }
    return paths;
}

std::string Owner(const fs::path& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return "missing";
    return std::to_string(status.st_uid) + ":" + std::to_string(status.st_gid);
}

void Write(const fs::path& path, const std::string& content, fs::perms mode = fs::perms(0644))
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    fs::permissions(path, mode);
}

class CMainWindowBuilderTest : public BuilderFixture {
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mSource = std::make_unique<testsupport::LoopVolume>("VarnoSys" + std::to_string(getpid()), testsupport::LoopVolume::Kind::Ext4, 48);
        LayOutSystem(mSource->MountPoint());
    }

    // A few hundred items laid out as a Debian system with merged /usr, with what a
    // disc must never carry.
    static void LayOutSystem(const fs::path& root)
    {
        Write(root / "etc/os-release", "ID=debian\n");
        Write(root / "etc/hostname", "machine\n");
        Write(root / "etc/passwd", "root:x:0:0::/root:/bin/sh\n");
        Write(root / "etc/machine-id", "0123456789abcdef0123456789abcdef\n");
        Write(root / "etc/fstab", "UUID=1234 / ext4 defaults 0 1\n");
        Write(root / "etc/ssh/sshd_config", "Port 22\n");
        Write(root / "etc/ssh/ssh_host_ed25519_key", "secret", fs::perms(0600));
        Write(root / "etc/unlisted.conf", "not on the list\n");
        Write(root / "boot/vmlinuz-6.1.0-18-amd64", std::string(20000, 'k'));
        Write(root / "boot/initrd.img-6.1.0-18-amd64", std::string(30000, 'i'));
        for (int i = 0; i < 120; ++i) {
            Write(root / ("usr/bin/tool" + std::to_string(i)), "#!/bin/sh\n", fs::perms(0755));
            Write(root / ("usr/lib/x86_64-linux-gnu/lib" + std::to_string(i) + ".so"), std::string(100, 'l'));
        }
        for (int i = 0; i < 20; ++i) {
            Write(root / ("usr/share/doc/package" + std::to_string(i) + "/copyright"), "text");
            Write(root / ("usr/share/man/man1/tool" + std::to_string(i) + ".1.gz"), "page");
        }
        Write(root / "usr/share/zoneinfo/UTC", "TZif");
        Write(root / "usr/share/locale/en/LC_MESSAGES/tool.mo", "en");
        Write(root / "usr/share/locale/fr/LC_MESSAGES/tool.mo", "fr");
        // Tools whose folders in usr/ link to their settings in etc/, and their data.
        Write(root / "etc/python3.11/sitecustomize.py", "import sys\n");
        Write(root / "etc/java-17-openjdk/security/java.security", "securerandom.source=file:/dev/random\n");
        for (const auto& [link, target] : {std::pair{"usr/lib/python3.11/sitecustomize.py", "/etc/python3.11/sitecustomize.py"},
                                           {"usr/lib/jvm/java-17-openjdk-amd64/conf/security/java.security",
                                            "/etc/java-17-openjdk/security/java.security"}}) {
            fs::create_directories((root / link).parent_path());
            fs::create_symlink(target, root / link);
        }
        Write(root / "usr/share/tcltk/tcl8.6/init.tcl", "package require Tcl\n");
        Write(root / "usr/share/glvnd/egl_vendor.d/50_mesa.json", "{}\n");
        fs::create_directory_symlink("usr/bin", root / "bin");
        fs::create_directory_symlink("usr/lib", root / "lib");
        Write(root / "home/user/letter.txt", "private");
        Write(root / "root/.bash_history", "private");
        Write(root / "var/lib/dpkg/status", "Package: tool\n");
        Write(root / "var/log/syslog", "log");
        Write(root / "var/cache/apt/archives/tool.deb", "package");
        Write(root / "var/tmp/scratch", "temporary");
        Write(root / "tmp/scratch", "temporary");
        Write(root / "swapfile", std::string(4096, 's'), fs::perms(0600));
        for (const char* folder : {"dev", "proc", "sys", "run", "mnt", "media"})
            fs::create_directories(root / folder);
        Write(root / "run/lock/pid", "1");
        // Applications: two packages, a plain folder, a document.
        for (const char* name : {"Tool", "Other", "ZVLauncher"}) {
            const fs::path package = root / "Applications" / (std::string(name) + ".app");
            Write(package / "Contents/MacOS" / name, "#!/bin/sh\n", fs::perms(0755));
            Write(package / "Contents/Info.plist", std::string("<plist>") + name + "</plist>");
            Write(package / "Contents/Resources/fr.lproj/strings", std::string(50000, 'f'));
        }
        fs::create_directories(root / "Applications/Utilities");
        Write(root / "Applications/Read Me.txt", "a document");
    }

    CListApplications& List(PaneIDT id) { return *dynamic_cast<CListApplications*>(mWindow->FindPaneByID(id)); }

    CApplicationFileItem* Row(PaneIDT list, const std::string& name)
    {
        for (const auto& row : List(list).GetFirstLevelItems()) {
            auto* item = dynamic_cast<CApplicationFileItem*>(row.get());
            if (item != nullptr && Text(item->GetSpec().name) == name)
                return item;
        }
        return nullptr;
    }

    std::vector<std::string> RowNames(PaneIDT list)
    {
        std::vector<std::string> names;
        for (const auto& row : List(list).GetFirstLevelItems())
            names.push_back(Text(dynamic_cast<CApplicationFileItem*>(row.get())->GetSpec().name));
        return names;
    }

    // Answers the file dialog with `path` once its listing of the file's folder holds
    // the file: answered while the dialog still reads the folder, or while its name box
    // has the focus (selectFile leaves a focused box as it is), it refuses the name and
    // waits. A dialog that does not take the answer is cancelled and the test fails.
    void AnswerFileDialog(const fs::path& path)
    {
        const QString file = QString::fromStdString(path.string());
        const QString folder = QString::fromStdString(path.parent_path().string());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        auto answered = std::make_shared<bool>(false);
        auto* timer = new QTimer(mAnswers.get());
        QObject::connect(timer, &QTimer::timeout, [timer, file, folder, deadline, answered] {
            // A message box over the answered dialog is its refusal; its loop calls here.
            if (*answered) {
                if (QMessageBox* box = OpenDialog<QMessageBox>())
                    box->reject();
                return;
            }
            QFileDialog* dialog = OpenDialog<QFileDialog>();
            if (dialog == nullptr)
                return;
            auto* files = dialog->findChild<QFileSystemModel*>();
            if (std::chrono::steady_clock::now() > deadline || files == nullptr) {
                timer->stop();
                ADD_FAILURE() << "the file dialog never listed " << file.toStdString();
                dialog->reject();
                return;
            }
            if (files->rootPath() != folder) {
                dialog->setDirectory(folder);
                return;
            }
            if (!files->index(file).isValid())
                return;
            SaveGrab(dialog->grab(), "builder-4-add-dialog");
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(file);
            *answered = true;
            QMetaObject::invokeMethod(dialog, "accept");
            timer->stop();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the file dialog refused " << file.toStdString();
                dialog->reject();
            }
        });
        timer->start(20);
    }

    // Idle calls until the queued item is copied (or dropped).
    void IdleUntilCopied()
    {
        int pass = 0;
        do
            Idle();
        while (++pass < 2000 && mWindow->GetThread() != nullptr);
    }

};

TEST_F(CMainWindowBuilderTest, BuildsADiscFromTheStoredListAddsApplicationsAndBurnsIt)
{
    StartBuilder("48");
    Idle();
    Grab("builder-1-image");
    ASSERT_TRUE(IdleUntilState(2)) << "state " << mWindow->GetBuilderState();
    RememberImage();
    EXPECT_EQ(fs::file_size(mImage), 48u << 20);
    const fs::path disc = DiscRoot();
    EXPECT_EQ(disc, fs::path("/media") / mDiscName);
    Grab("builder-2-system");
    ASSERT_TRUE(IdleUntilState(4));
    Grab("builder-4-applications");

    // The stored list's items and only those, the extra folders' over them, owned by root.
    const std::set<std::string> source = Tree(mSource->MountPoint());
    const std::set<std::string> onDisc = Tree(disc);
    const fs::path resources = PackageResources();
    std::set<std::string> extras;
    for (const char* extra : {"BootableCD Extra", "BootableCD Extra104"}) {
        for (const std::string& path : Tree(resources / extra))
            extras.insert(path);
    }
    const std::vector<std::string> leftOut = {"home/", "root/", "var/log/", "var/cache/", "var/tmp/", "tmp/",
                                              "usr/share/doc", "usr/share/man", "usr/share/locale/fr", "swapfile",
                                              "etc/ssh/ssh_host_", "etc/unlisted.conf", "Applications/", "run/"};
    for (const std::string& path : source) {
        const bool out = std::any_of(leftOut.begin(), leftOut.end(),
                                     [&](const std::string& prefix) { return path.starts_with(prefix); });
        EXPECT_EQ(onDisc.contains(path), !out || extras.contains(path)) << path;
    }
    for (const std::string& path : onDisc) {
        const bool report = path.find("Varno Report") != std::string::npos || path.starts_with(".");
        // bless installs the boot loader and keeps the fstab it renamed the root in.
        const bool bootLoader = path.starts_with("boot/extlinux") || path == "etc/fstab.varno-orig";
        EXPECT_TRUE(source.contains(path) || extras.contains(path) || report || bootLoader)
            << path << " came from nowhere";
    }
    for (const char* empty : {"home", "root", "var/log", "var/tmp", "tmp", "run", "dev", "proc", "sys"})
        EXPECT_TRUE(fs::is_directory(disc / empty) && fs::is_empty(disc / empty)) << empty;
    EXPECT_EQ(fs::file_size(disc / "etc/machine-id"), 0u);
    EXPECT_EQ(testsupport::ReadFile(disc / "etc/fstab.varno-orig"),
              testsupport::ReadFile(resources / "BootableCD Extra104/etc/fstab"));
    EXPECT_NE(testsupport::ReadFile(disc / "etc/fstab").find(" /         auto   ro,noatime"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(disc / "bin"));
    for (const std::string& path : extras)
        EXPECT_EQ(Owner(disc / path), "0:0") << path;
    EXPECT_TRUE(fs::is_directory(disc / "Applications"));

    // The chooser: packages bold and without ".app", the plain folder, no document.
    EXPECT_EQ(RowNames(434), (std::vector<std::string>{"Other.app", "Tool.app", "Utilities", "ZVLauncher.app"}));
    // The launcher comes with the extra folder onto every disc.
    const std::vector<std::string> launcherOnly = {"ZVLauncher.app"};
    EXPECT_EQ(RowNames(436), launcherOnly);
    for (const char* name : {"Other.app", "Tool.app"}) {
        SOutlineDrawContents contents{};
        Row(434, name)->GetDrawContents(STableCell{1, 1}, contents);
        EXPECT_EQ(Text(contents.outTextString), std::string(name).substr(0, std::string(name).size() - 4));
        EXPECT_TRUE(contents.outTextStyle & bold) << name;
        EXPECT_TRUE(contents.outShowSelection) << name;
        EXPECT_FALSE(Row(434, name)->CanExpand()) << name;
    }
    // The launcher is on every disc already: listed, never chosen.
    SOutlineDrawContents launcher{};
    Row(434, "ZVLauncher.app")->GetDrawContents(STableCell{1, 1}, launcher);
    EXPECT_TRUE(launcher.outTextStyle & bold);
    EXPECT_FALSE(launcher.outShowSelection);
    EXPECT_FALSE(CListApplications::CanBeCopiedRemoved(Row(434, "ZVLauncher.app")));
    // A plain folder expands, into nothing here.
    ASSERT_TRUE(Row(434, "Utilities")->CanExpand());
    Row(434, "Utilities")->Expand();
    EXPECT_TRUE(Row(434, "Utilities")->GetSubItems().empty());
    // One size per idle call; off, the translations are left out of the sizes.
    EXPECT_EQ(Row(434, "Other.app")->GetSizeKB(), CApplicationFileItem::kSizeUnknown);
    for (int pass = 0; pass < 4; ++pass)
        Idle();
    const long withLanguages = Row(434, "Tool.app")->GetSizeKB();
    EXPECT_GE(withLanguages, 50);
    mWindow->SetItemValue(429, 0);
    Idle();
    EXPECT_NE(Row(434, "Other.app")->GetSizeKB(), CApplicationFileItem::kSizeUnknown);
    EXPECT_EQ(Row(434, "Tool.app")->GetSizeKB(), CApplicationFileItem::kSizeUnknown);
    Idle();
    EXPECT_LT(Row(434, "Tool.app")->GetSizeKB(), withLanguages);

    // Two added, one of them gone from the source before its turn, then one removed.
    List(434).SelectItem(Row(434, "Tool.app"));
    mWindow->ListenToMessage(MakeOSType("CoCD"), nullptr);
    IdleUntilCopied();
    EXPECT_TRUE(fs::exists(disc / "Applications/Tool.app/Contents/MacOS/Tool"));
    EXPECT_EQ(Owner(disc / "Applications/Tool.app/Contents/MacOS/Tool"), "0:0");
    EXPECT_FALSE(fs::exists(disc / "Applications/Tool.app/Contents/Resources/fr.lproj"));
    std::vector<std::string> onDiscNow = RowNames(436); // in the folder's order
    std::sort(onDiscNow.begin(), onDiscNow.end());
    EXPECT_EQ(onDiscNow, (std::vector<std::string>{"Tool.app", "ZVLauncher.app"}));
    Grab("builder-4-added");

    // What the list hears goes to the window.
    List(434).SelectItem(Row(434, "Other.app"));
    List(434).ListenToMessage(MakeOSType("CoCD"), nullptr);
    fs::remove_all(mSource->MountPoint() / "Applications/Other.app");
    std::string gone;
    AnswerDialog(2194, msg_OK, &gone);
    IdleUntilCopied();
    EXPECT_NE(gone.find("Other.app"), std::string::npos) << gone;
    EXPECT_EQ(mWindow->GetBuilderState(), 4);

    List(436).SelectItem(Row(436, "Tool.app"));
    mWindow->ListenToMessage(MakeOSType("DeCD"), nullptr);
    EXPECT_FALSE(fs::exists(disc / "Applications/Tool.app"));
    EXPECT_EQ(RowNames(436), launcherOnly);

    // A file of the source chosen in the file dialog goes where it lies on the source.
    const fs::path chosen = mSource->MountPoint() / "etc/unlisted.conf";
    ASSERT_FALSE(fs::exists(disc / "etc/unlisted.conf"));
    AnswerFileDialog(chosen);
    mWindow->ListenToMessage(MakeOSType("AdCD"), nullptr);
    IdleUntilCopied();
    EXPECT_EQ(testsupport::ReadFile(disc / "etc/unlisted.conf"), testsupport::ReadFile(chosen));

    // "Cont": unmounted, burnt onto the pseudo-drive, cleaned up.
    const fs::path burnt = mConfig / "disc.iso";
    setenv("HDIUTIL_BURN_DEVICE", ("stdio:" + burnt.string()).c_str(), 1);
    AnswerDialog(260, msg_OK);
    AnswerDialog(265, msg_Cancel);
    AnswerDialog(254, msg_OK);
    mWindow->ListenToMessage(MakeOSType("Cont"), nullptr);
    EXPECT_EQ(mWindow->GetBuilderState(), 5);
    Grab("builder-5-burn");
    ASSERT_TRUE(IdleUntilState(0));
    EXPECT_TRUE(testsupport::ReadFile(burnt) == testsupport::ReadFile(mImage)) << "the disc is the image";
    EXPECT_NE(testsupport::RunProcess({"mountpoint", "-q", disc.string()}).exitStatus, 0) << disc;
    EXPECT_EQ(testsupport::RunProcess({"losetup", "-j", mImage.string()}).output, "");
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
    EXPECT_FALSE(mWindow->IsBusy());
}

TEST_F(CMainWindowBuilderTest, SizeZeroMakesACDImageAndStopCleansUp)
{
    StartBuilder("0");
    ASSERT_TRUE(IdleUntilState(2));
    RememberImage();
    EXPECT_EQ(fs::file_size(mImage), std::uintmax_t(CDiskImage::kCDMegabytes) << 20);
    const fs::path disc = DiscRoot();

    std::string cancelled;
    AnswerDialog(253, msg_OK, &cancelled);
    mWindow->ObeyCommand(Command("Stop"), nullptr);
    ASSERT_TRUE(IdleUntilState(0));
    EXPECT_FALSE(cancelled.empty());
    EXPECT_NE(testsupport::RunProcess({"mountpoint", "-q", disc.string()}).exitStatus, 0) << disc;
    EXPECT_EQ(testsupport::RunProcess({"losetup", "-j", mImage.string()}).output, "");
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
}

TEST_F(CMainWindowBuilderTest, ADiscThatFillsUpEndsTheBuildAndCleansUp)
{
    Write(mSource->MountPoint() / "boot/vmlinuz-big", std::string(12 << 20, 'k'));
    StartBuilder("8");
    ASSERT_TRUE(IdleUntilState(2));
    RememberImage();
    const fs::path disc = DiscRoot();
    AnswerDialog(3204, msg_OK);
    ASSERT_TRUE(IdleUntilState(0));
    EXPECT_NE(testsupport::RunProcess({"mountpoint", "-q", disc.string()}).exitStatus, 0) << disc;
    EXPECT_EQ(testsupport::RunProcess({"losetup", "-j", mImage.string()}).output, "");
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
}

TEST_F(CMainWindowBuilderTest, ADiscThatCannotBeMadeStartableSaysSo)
{
    // bless finds this machine's boot loader installer failing.
    fs::create_directory(mConfig / "bin");
    mConfig.WriteFile("bin/extlinux", "#!/bin/sh\necho no boot sector >&2\nexit 1\n", 0755);
    const std::string path = getenv("PATH");
    setenv("PATH", ((mConfig / "bin").string() + ":" + path).c_str(), 1);
    std::string said;
    AnswerDialog(266, msg_OK, &said);
    StartBuilder("48");
    const bool reached = IdleUntilState(4);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(reached) << "state " << mWindow->GetBuilderState();
    EXPECT_NE(said.find(mDiscName), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(DiscRoot() / "boot/extlinux/extlinux.conf"));
}

} // namespace
