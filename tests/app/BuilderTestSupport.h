#pragma once
// The startable disc builder driven through the main window: the package's extra
// folders where the builder takes them from, the stored full list as the application's
// start reads it, a source volume the subclass lays a system on, and the builder's
// steps run by idle calls onto a disk image.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/CDiskImage.h"
#include "toolkit/UBootableList.h"
#include "tests/app/MainWindowTestSupport.h"

namespace buildertest {

using namespace mainwindowtest;

class BuilderFixture : public MainWindowFixture {
protected:
    // A subclass makes mSource after this, unless the test was skipped or failed here.
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "disk images and loop volumes need root";
        MainWindowFixture::SetUp();
        // This program is its own package, so its Resources folder (where the builder
        // takes the extra folders from) lies beside the program's folder, as
        // Contents/Resources beside Contents/MacOS: the built package's extra folders
        // are copied there, since the catalog takes a link for a file.
        FSSpec package{};
        char packagePath[1024];
        ASSERT_EQ(UFile::GetThisAppPackageFSSpec(&package), noErr);
        ASSERT_TRUE(UFile::CreatePathFromFSSpec(&package, packagePath, sizeof packagePath));
        mResources = fs::path(packagePath).parent_path().parent_path() / "Resources";
        // Every test program of the build shares this folder: one builder test at a time,
        // the others wait for its end. Found here, it is what a killed test left.
        mResourcesLock = open((mResources.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(mResourcesLock, 0);
        ASSERT_EQ(flock(mResourcesLock, LOCK_EX), 0);
        fs::remove_all(mResources);
        fs::create_directories(mResources);
        for (const char* extra : {"BootableCD Extra", "BootableCD Extra104", "BootableCD Extra103"})
            fs::copy(PackageResources() / extra, mResources / extra, fs::copy_options::recursive);
        // The stored full list, as the application's start reads it.
        const std::string stored = testsupport::ReadFile(PackageResources() / "BootableCD104.data");
        CApp::sListBootableCD = UBootableList::NewList();
        ASSERT_TRUE(CApp::sListBootableCD->ReadFromBytes({reinterpret_cast<const UInt8*>(stored.data()), stored.size()}, true).ok);
        mDiscName = "VarnoDisc" + std::to_string(getpid());
    }

    void TearDown() override
    {
        // A builder left going is stopped, its alert answered, and brought to its end.
        if (mWindow != nullptr && mWindow->GetBuilderState() != 0) {
            AnswerDialog(253, msg_OK);
            mWindow->ObeyCommand(Command("Stop"), nullptr);
            IdleUntilState(0, 1000);
        }
        MainWindowFixture::TearDown();
        CApp::sListBootableCD.reset();
        if (mResourcesLock >= 0)
            fs::remove_all(mResources);
        if (mResourcesLock >= 0)
            close(mResourcesLock);
        if (!mImage.empty())
            fs::remove(mImage);
        unsetenv("HDIUTIL_BURN_DEVICE");
    }

    // Idle calls until the builder reaches `state`; each waits for the image's process
    // first, so a slow machine does not run into the mount's time-out.
    bool IdleUntilState(SInt16 state, int passes = 1500)
    {
        for (int pass = 0; pass < passes && mWindow->GetBuilderState() != state; ++pass) {
            if (CDiskImage* image = mWindow->GetDiskImage())
                testsupport::WaitUntil([image] { return !image->IsBusy(); }, std::chrono::seconds(60));
            Idle();
        }
        return mWindow->GetBuilderState() == state;
    }

    // The builder's image file, removed when the test ends.
    void RememberImage()
    {
        ASSERT_NE(mWindow->GetDiskImage(), nullptr);
        const FSSpec& image = mWindow->GetDiskImage()->GetImage();
        char path[1024];
        ASSERT_TRUE(UFile::CreatePathFromFSSpec(&image, path, sizeof path));
        mImage = path;
    }

    fs::path DiscRoot()
    {
        char path[1024];
        EXPECT_EQ(UFile::GetVolumePath(mWindow->GetDiscVolume(), path), noErr);
        return path;
    }

    // The tools panel's minimal-system action on mSource, a disc image of `megabytes`
    // ("0": a CD's), started: the builder's panel at its first step.
    void StartBuilder(const std::string& megabytes)
    {
        OpenWindow();
        mWindow->ObeyCommand(Command("Tool"), nullptr);
        mWindow->SetPopupmenuSelection(CMainWindow::kToolsActionMenu, 1);
        Idle();
        Choose({{CMainWindow::kToolsSourceMenu, mSource.get()}});
        mWindow->SetItemString(150, PString(mDiscName));
        mWindow->SetItemString(152, PString(megabytes));
        Idle();
        Grab("builder-0-tools");
        ASSERT_TRUE(mWindow->FindPaneByID(252)->IsEnabled());
        mWindow->ObeyCommand(Command("MToo"), nullptr);
        ASSERT_EQ(mWindow->GetBuilderState(), 1);
        ASSERT_EQ(ShownPanel(), CMainWindow::kBuilderPanel);
    }

    struct PString {
        explicit PString(const std::string& text) { TextToStr255(text, bytes); }
        operator ConstStr255Param() const { return bytes; }
        Str255 bytes{};
    };

    std::unique_ptr<testsupport::LoopVolume> mSource;
    std::string mDiscName;
    fs::path mImage;
    fs::path mResources;
    int mResourcesLock = -1;
};

} // namespace buildertest
