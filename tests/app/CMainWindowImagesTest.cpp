// The main window's disk images: the burn confirmation, the burn dialog with the
// progress it relays, stopping a burn, and the image made beside the package. The
// dialogs run their own loops; timers of the test act inside them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QTimer>

#include <fstream>
#include <functional>
#include <set>

#include "app/CApp.h"
#include "app/CDiskImage.h"
#include "app/CMainWindow.h"
#include "framework/LStdButton.h"
#include "framework/UDesktop.h"
#include "platform/DateTimeUtils.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "tests/app/DiskImageTestSupport.h"
#include "tests/app/MainWindowTestSupport.h"

namespace {

using namespace imagetest;
using mainwindowtest::Text;

const UInt8 kVolumeName[] = "\11Burn Test";

class CMainWindowImagesTest : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_NE(OpenWindow(), nullptr);
        SetTickCountForTesting(mTicks);
    }

    void TearDown() override
    {
        mTimers.reset();
        MainWindowFixture::TearDown();
        unsetenv("HDIUTIL_BURN_DEVICE");
    }

    // Calls `step` with dialog `id` every 20 ms while it is shown, until `step` says it
    // is done; the dialog runs its own loop meanwhile.
    void WhileShown(ResIDT id, std::function<bool(CWindow&)> step)
    {
        auto* timer = new QTimer(mTimers.get());
        QObject::connect(timer, &QTimer::timeout, [timer, id, step] {
            for (LWindow* window : UDesktop::GetWindowList()) {
                auto* dialog = dynamic_cast<CWindow*>(window);
                if (dialog != nullptr && window->GetPaneID() == PaneIDT(id) && window->IsVisible() && step(*dialog))
                    timer->stop();
            }
        });
        timer->start(20);
    }

    // Presses the button of dialog `id` that sends `message`, noting the dialog's title
    // and text (pane 3).
    void Answer(ResIDT id, MessageT message, std::string* title = nullptr, std::string* text = nullptr)
    {
        WhileShown(id, [=](CWindow& dialog) {
            Str255 descriptor;
            dialog.GetDescriptor(descriptor);
            if (title != nullptr)
                *title = Text(descriptor);
            if (text != nullptr)
                *text = PaneText(dialog, 3);
            Press(dialog, message);
            return true;
        });
    }

    static void Press(CWindow& dialog, MessageT message)
    {
        for (const auto& pane : dialog.GetSubPanes()) {
            auto* button = dynamic_cast<LStdButton*>(pane.get());
            if (button != nullptr && button->GetValueMessage() == message) {
                qobject_cast<QAbstractButton*>(button->GetWidget())->click();
                return;
            }
        }
        ADD_FAILURE() << "no button sends " << message;
    }

    static std::string PaneText(CWindow& window, PaneIDT id)
    {
        Str255 text;
        window.GetItemString(id, text);
        return Text(text);
    }

    // `mImage` on the file `path`.
    void UseImage(const fs::path& path)
    {
        const FSSpec spec = SpecOf(path);
        mImage.SetImage(&spec, kVolumeName);
    }

    // `mImage` on a file that the stand-in hdiutil of `resources` burns.
    fs::path UseStandIn(const StandInResources& resources)
    {
        SetResourceFolderForTesting(resources.Folder().string());
        const fs::path path = mFolder.WriteFile("Burn Test.dmg", "image");
        UseImage(path);
        return path;
    }

    void AddTicks(UInt32 ticks)
    {
        mTicks += ticks;
        SetTickCountForTesting(mTicks);
    }

    testsupport::TempFolder mFolder;
    std::unique_ptr<QObject> mTimers = std::make_unique<QObject>();
    CDiskImage mImage;
};

TEST_F(CMainWindowImagesTest, TheConfirmationIsTitledWithTheVolumeAndRevealsTheImageOnTheWay)
{
    EXPECT_FALSE(mWindow->ConfirmToBurnCD(nullptr));
    EXPECT_FALSE(mWindow->ExecuteBurnCD(nullptr));
    UseImage(mFolder.WriteFile("Burn Test.dmg", "x"));
    for (const MessageT answer : {msg_OK, msg_Cancel}) {
        std::string title;
        int passes = 0;
        WhileShown(260, [&](CWindow& dialog) {
            // "Show Image" first: the dialog stays.
            if (++passes == 1) {
                Press(dialog, MakeOSType("ShID"));
                return false;
            }
            Str255 descriptor;
            dialog.GetDescriptor(descriptor);
            title = Text(descriptor);
            Press(dialog, answer);
            return true;
        });
        EXPECT_EQ(mWindow->ConfirmToBurnCD(&mImage), answer == msg_OK);
        EXPECT_EQ(title, "Burn Test");
        EXPECT_GE(passes, 2);
    }
}

TEST_F(CMainWindowImagesTest, BurningWritesTheImageOntoTheDiscAndShowsWhatXorrisoSays)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "the creation tool makes file systems as root";
    const fs::path path = mFolder / "Burn Test.dmg";
    MakeImage(path, "Burn Test", 8);
    const std::string bytes = testsupport::ReadFile(path);
    const fs::path disc = mFolder / "disc.iso";
    setenv("HDIUTIL_BURN_DEVICE", ("stdio:" + disc.string()).c_str(), 1);
    UseImage(path);

    std::set<std::string> shown;
    WhileShown(264, [&](CWindow& dialog) {
        shown.insert(PaneText(dialog, 10));
        AddTicks(30);
        return false;
    });
    std::string offer;
    Answer(265, msg_OK, nullptr, &offer);
    EXPECT_TRUE(mWindow->ExecuteBurnCD(&mImage));

    EXPECT_TRUE(testsupport::ReadFile(disc) == bytes) << "the disc is the image, byte for byte";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& line) {
        return line.starts_with("xorriso") || line.find("MB written") != std::string::npos ||
               line.starts_with("Drive current");
    })) << "pane 10 showed none of xorriso's lines";
    EXPECT_NE(offer.find("Burn Test.dmg"), std::string::npos) << offer;
    EXPECT_FALSE(fs::exists(path)) << "the user chose to delete the image";
}

// A stand-in hdiutil prints a line and the start of another, then waits for the test.
TEST_F(CMainWindowImagesTest, ProgressShowsEachLineAndWhatCameWithoutALineEnd30TicksLater)
{
    StandInResources resources("Track 01: 1 of 8 MB written\\npartial");
    const fs::path path = UseStandIn(resources);

    std::vector<std::string> seen;
    int passes = 0;
    WhileShown(264, [&](CWindow& dialog) {
        const std::string text = PaneText(dialog, 10);
        if (seen.empty() || seen.back() != text)
            seen.push_back(text);
        // Time moves on only once the script's output is out, and each read is seen.
        const std::vector<std::string> expected = {"", "Track 01: 1 of 8 MB written", "partial"};
        if (seen.size() == expected.size() || ++passes > 500) {
            resources.Release();
            return true;
        }
        if (resources.Marked("printed") && seen.back() == expected[seen.size() - 1])
            AddTicks(30);
        return false;
    });
    std::string offer;
    Answer(265, msg_Cancel, nullptr, &offer);
    EXPECT_TRUE(mWindow->ExecuteBurnCD(&mImage));
    EXPECT_EQ(seen, (std::vector<std::string>{"", "Track 01: 1 of 8 MB written", "partial"}));
    EXPECT_FALSE(offer.empty()) << "a finished burn offers to delete the image";
    EXPECT_TRUE(fs::exists(path)) << "kept, as the user chose";
}

// hdiutil fails at once where there is no writer: its last line stays up until the
// dialog is closed, and an image that is on no disc is not offered for deletion.
TEST_F(CMainWindowImagesTest, AFailedBurnSaysWhyAndOffersNoDeletion)
{
    StandInResources resources("hdiutil: burn failed - there is no optical writer\\n", 2);
    resources.Release();
    const fs::path path = UseStandIn(resources);
    std::string shown;
    bool stopShown = true;
    WhileShown(264, [&](CWindow& dialog) {
        if (!dialog.FindPaneByID(2)->IsVisible())
            return false;
        shown = PaneText(dialog, 10);
        stopShown = dialog.FindPaneByID(1)->IsVisible();
        Press(dialog, msg_Cancel);
        return true;
    });
    std::string offer;
    Answer(265, msg_OK, nullptr, &offer);
    EXPECT_FALSE(mWindow->ExecuteBurnCD(&mImage));
    EXPECT_EQ(shown, "hdiutil: burn failed - there is no optical writer");
    EXPECT_FALSE(stopShown);
    EXPECT_EQ(offer, "");
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(CMainWindowImagesTest, StopTerminatesTheBurnAndOffersNoDeletion)
{
    StandInResources resources("started");
    const fs::path path = UseStandIn(resources);

    int passes = 0;
    WhileShown(264, [&](CWindow& dialog) {
        // A burn that went on after Stop is let go, for the test to end.
        if (++passes > 500)
            resources.Release();
        if (resources.Marked("printed") && dialog.FindPaneByID(1)->IsEnabled())
            Press(dialog, msg_Cancel);
        return false;
    });
    std::string offer;
    Answer(265, msg_OK, nullptr, &offer);
    EXPECT_FALSE(mWindow->ExecuteBurnCD(&mImage));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return resources.Marked("term"); })) << "hdiutil got no SIGTERM";
    EXPECT_EQ(offer, "");
    EXPECT_TRUE(fs::exists(path));
}

} // namespace

// The package of this test program is the program itself: the images' folder goes
// beside it.
TEST_F(CMainWindowImagesTest, ImagesAreMadeInTheirFolderBesideThePackageAndAnImageOfTheSizeMayBeKept)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "the creation tool makes file systems as root";
    FSSpec package{};
    ASSERT_EQ(UFile::GetThisAppPackageFSSpec(&package), noErr);
    char packagePath[1024];
    ASSERT_TRUE(UFile::CreatePathFromFSSpec(&package, packagePath, sizeof packagePath));
    const fs::path folder = fs::path(packagePath).parent_path() / "Varno Disk Images";
    fs::remove_all(folder);
    struct RemoveFolder {
        fs::path folder;
        ~RemoveFolder() { fs::remove_all(folder); }
    } removeFolder{folder};
    const fs::path image = folder / "Varno Image.dmg";
    const auto created = [&] {
        return testsupport::WaitUntil([&] { return mWindow->GetDiskImage()->IsImageCreated(nullptr); },
                                      std::chrono::seconds(60));
    };

    // Names too short to be a file's, and empty ones, give way to the defaults.
    Str255 shortName;
    TextToStr255(".dmg", shortName);
    ASSERT_TRUE(mWindow->CreateDiskImage(shortName, nullptr, 8));
    ASSERT_TRUE(created());
    EXPECT_EQ(fs::file_size(image), 8u << 20);
    EXPECT_EQ(Text(mWindow->GetDiskImage()->GetVolumeName()), "Varno Disc");

    struct Case {
        MessageT answer;
        bool kept;
    };
    for (const Case c : {Case{msg_Cancel, true}, Case{msg_OK, false}}) {
        SCOPED_TRACE(c.kept ? "kept" : "made anew");
        std::ofstream(image, std::ios::binary | std::ios::in | std::ios::out) << "old";
        std::string asked;
        Answer(261, c.answer, nullptr, &asked);
        ASSERT_TRUE(mWindow->CreateDiskImage(nullptr, kVolumeName, 8));
        ASSERT_TRUE(created());
        EXPECT_NE(asked.find("Varno Image.dmg"), std::string::npos) << asked;
        EXPECT_EQ(testsupport::ReadFile(image).starts_with("old"), c.kept);
        EXPECT_EQ(Text(mWindow->GetDiskImage()->GetVolumeName()), "Burn Test");
    }
    // Another size needs no question: the image is made anew.
    std::string asked;
    Answer(261, msg_Cancel, nullptr, &asked);
    ASSERT_TRUE(mWindow->CreateDiskImage(nullptr, nullptr, 16));
    ASSERT_TRUE(created());
    EXPECT_EQ(asked, "");
    EXPECT_EQ(fs::file_size(image), 16u << 20);
}

TEST_F(CMainWindowImagesTest, AChosenImageIsBurntUnderItsNameWithoutDmg)
{
    StandInResources resources("");
    SetResourceFolderForTesting(resources.Folder().string());
    resources.Release();
    const fs::path path = mFolder.WriteFile("Old Disc.dmg", "image");
    QTimer::singleShot(0, [path] {
        if (auto* dialog = windowtest::OpenDialog<QFileDialog>()) {
            dialog->selectFile(QString::fromStdString(path.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    std::string title;
    Answer(260, msg_OK, &title);
    Answer(265, msg_Cancel);
    mWindow->ListenToMessage(MakeOSType("TBur"), nullptr);
    EXPECT_EQ(title, "Old Disc");
    EXPECT_EQ(testsupport::ReadFile(resources.Marks() / "printed"), "burn " + path.string() + "\n");
}
