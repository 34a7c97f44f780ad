#pragma once
// The main window in the test's own process, on the package's resources: idle calls
// 15 ticks apart with the threads' turn before each, the volume menus, pane texts,
// dialogs answered while they run their own loops, and grabs for a person to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <utility>
#include <fstream>
#include <sstream>

#include "app/CApp.h"
#include "app/CMainWindow.h"
#include "engine/CActionThread.h"
#include "filesystem/UFile.h"
#include "framework/LMultiPanelView.h"
#include "framework/LPopupButton.h"
#include "framework/LStdButton.h"
#include "framework/UDesktop.h"
#include "platform/DateTimeUtils.h"
#include "platform/LThread.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "toolkit/CListStructs.h"

namespace mainwindowtest {

using namespace windowtest;
namespace fs = std::filesystem;

inline CommandT Command(const char* code)
{
    return CommandT(OSType(UInt8(code[0])) << 24 | OSType(UInt8(code[1])) << 16 | OSType(UInt8(code[2])) << 8 |
                    UInt8(code[3]));
}

inline std::string Text(ConstStr255Param text)
{
    return UTF8FromMacRoman(Str255View(text));
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceFolderForTesting(PackageResources().string());
        setenv("XDG_CONFIG_HOME", mConfig.Path().c_str(), 1);
        CApp::sPreferences = PreferencesStruct{};
        CApp::sPreferences.instantResize = 1;
        mApplication = std::make_unique<CApp>();
    }

    void TearDown() override
    {
        mAnswers.reset();
        if (mWindow != nullptr && CWindow::CheckIfWindowExists(mWindow)) {
            // A run still going is stopped and collected first.
            mWindow->ObeyCommand(Command("Stop"), nullptr);
            for (int pass = 0; pass < 1000 && mWindow->IsBusy(); ++pass)
                Idle();
            // A thread the window let go ends at its next turn.
            LThread::Yield();
            delete mWindow;
        }
        mApplication.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CApp::sReportViewer = nullptr;
        CApp::sBootableCD = false;
        SetTickCountForTesting(std::nullopt);
        CActionThread::sDiskFullAlertHook = nullptr;
        SetResourceFolderForTesting("");
        unsetenv("XDG_CONFIG_HOME");
    }

    CMainWindow* OpenWindow()
    {
        mWindow = dynamic_cast<CMainWindow*>(LWindow::CreateWindow(CMainWindow::kResID, mApplication.get()));
        EXPECT_NE(mWindow, nullptr);
        CApp::sMainWindow = mWindow;
        mWindow->Show();
        return mWindow;
    }

    // One idle call of the window, 15 ticks after the last, with the threads' turn before.
    void Idle() { IdleAfter15Ticks(*mWindow, mTicks); }

    LPopupButton* Menu(PaneIDT id) { return dynamic_cast<LPopupButton*>(mWindow->FindPaneByID(id)); }

    // The menu item that shows the volume mounted at `mountPoint`; 0 when none does.
    SInt16 ItemOf(PaneIDT menuID, const fs::path& mountPoint)
    {
        LPopupButton* menu = Menu(menuID);
        for (SInt16 item = 1; menu != nullptr && item <= menu->GetMaxValue(); ++item) {
            char path[1024];
            if (UFile::GetVolumePath(mWindow->GetVolumeOfItem(item), path) == noErr && fs::path(path) == mountPoint)
                return item;
        }
        return 0;
    }

    // Each menu set to its volume, as the next poll sees it. Other programs on the
    // machine may mount volumes meanwhile: a poll that rebuilt the menus is followed
    // by another choice.
    void Choose(std::initializer_list<std::pair<PaneIDT, const testsupport::LoopVolume*>> choices)
    {
        const auto chosen = [&] {
            for (const auto& [menu, volume] : choices) {
                const SInt16 item = ItemOf(menu, volume->MountPoint());
                if (item == 0 || Menu(menu)->GetCurrentMenuItem() != item)
                    return false;
            }
            return true;
        };
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (const auto& [menu, volume] : choices)
                Menu(menu)->SetCurrentMenuItem(ItemOf(menu, volume->MountPoint()));
            Idle();
            if (chosen())
                return;
        }
        ADD_FAILURE() << "the volumes could not be chosen";
    }

    std::string PaneText(PaneIDT id)
    {
        Str255 text;
        mWindow->GetItemString(id, text);
        return Text(text);
    }

    SInt16 ShownPanel()
    {
        return dynamic_cast<LMultiPanelView*>(mWindow->FindPaneByID(CMainWindow::kPanelsView))->GetCurrentIndex();
    }

    // Answers the next dialog `id` with its button sending `message`, noting its text
    // (pane 3); the dialog runs its own loop. An answer the test did not need goes
    // with its test.
    void AnswerDialog(ResIDT id, MessageT message, std::string* text = nullptr)
    {
        auto* timer = new QTimer(mAnswers.get());
        QObject::connect(timer, &QTimer::timeout, [timer, id, message, text] {
            for (LWindow* window : UDesktop::GetWindowList()) {
                auto* dialog = dynamic_cast<LDialogBox*>(window);
                if (dialog == nullptr || window->GetPaneID() != PaneIDT(id) || !window->IsVisible())
                    continue;
                if (text != nullptr)
                    *text = WindowPaneText(window, 3);
                SaveGrab(window->GetWidget()->grab(), "alert-" + std::to_string(id));
                LStdButton* button = message == msg_OK ? dialog->GetDefaultButton() : dialog->GetCancelButton();
                for (const auto& pane : dialog->GetSubPanes()) {
                    if (auto* candidate = dynamic_cast<LStdButton*>(pane.get());
                        candidate != nullptr && candidate->GetValueMessage() == message)
                        button = candidate;
                }
                timer->stop();
                qobject_cast<QAbstractButton*>(button->GetWidget())->click();
                return;
            }
        });
        timer->start(20);
    }

    static std::string WindowPaneText(LWindow* window, PaneIDT id)
    {
        Str255 text = {0};
        if (LPane* pane = window->FindPaneByID(id))
            pane->GetDescriptor(text);
        return Text(text);
    }

    // The layouts settle as the event loop would let them, one level per pass.
    static void SettleLayouts()
    {
        for (int pass = 0; pass < 12; ++pass)
            QCoreApplication::processEvents();
    }

    // Grabs go beside the test's other files of the machine, for a person to look at.
    static void SaveGrab(const QPixmap& grab, const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varno-window-grabs";
        fs::create_directories(folder);
        grab.save(QString::fromStdString((folder / (name + ".png")).string()));
    }

    void Grab(const std::string& name)
    {
        SettleLayouts();
        SaveGrab(mWindow->GetWidget()->grab(), name);
    }

    std::unique_ptr<QObject> mAnswers = std::make_unique<QObject>();
    StResourceFolder mDescriptions{PackageResources()};
    testsupport::TempFolder mConfig;
    std::unique_ptr<CApp> mApplication;
    CMainWindow* mWindow = nullptr;
    UInt32 mTicks = 1000;
};

} // namespace mainwindowtest
