// The edit list window on a real volume: items added with their enclosing folders,
// siblings kept in name order, folders taken empty or removed with all below them,
// the list saved and read back, and a save that cannot be written.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/LStdButton.h"
#include "framework/UDesktop.h"
#include "framework/URegistrar.h"
#include "lists/CEditListFileItem.h"
#include "lists/CEditListWindow.h"
#include "lists/CListEditList.h"
#include "platform/Files.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "tests/platform/FilesTestSupport.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/WindowTestSupport.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UBootableList.h"

namespace {

namespace fs = std::filesystem;
using namespace windowtest;

std::string Text(ConstStr255Param text)
{
    return std::string(Str255View(text));
}

// "depth:name" of each entry, in list order.
std::vector<std::string> Entries(CListStructs& list)
{
    std::vector<std::string> entries;
    for (long i = 1; i <= list.GetCount(); ++i) {
        BootableRecordStruct record;
        EXPECT_TRUE(UBootableList::Decode(reinterpret_cast<const UInt8*>(list.GetNthStructPtr(i)),
                                          list.GetNthStructLength(i), &record));
        entries.push_back(std::to_string(record.depth) + ":" + Text(record.name));
    }
    return entries;
}

// The application's save, as the window reaches it: the list linked and written where
// the test says.
fs::path sSavedFile;
OSErr SaveByWriting(FSSpec*, CListStructs* list)
{
    UBootableList::LinkSiblings(*list);
    std::vector<UInt8> bytes;
    list->WriteToBytes(bytes, true);
    std::ofstream out(sSavedFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return out ? noErr : ioErr;
}

class CEditListWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
        SetResourceFolderForTesting(PackageResources().string());
        URegistrar::RegisterClass<CListEditList>(MakeOSType("LCrL"));
        URegistrar::RegisterClass<CEditListWindow>(MakeOSType("WCrL"));
        URegistrar::RegisterClass<CWindow>(MakeOSType("Dlog"));
        mVolume = std::make_unique<testsupport::LoopVolume>("VarnoEdit" + std::to_string(getpid()));
        for (const char* file : {"etc/fstab", "etc/hosts", "etc/ssh/sshd_config", "etc/ssh/moduli", "usr/bin/ls",
                                 "usr/lib/libc.so", "var/log/syslog"}) {
            fs::create_directories((mVolume->MountPoint() / file).parent_path());
            std::ofstream(mVolume->MountPoint() / file) << file;
        }
        mList = UBootableList::NewList();
        mWindow = dynamic_cast<CEditListWindow*>(LWindow::CreateWindow(CEditListWindow::kResID, nullptr));
        ASSERT_NE(mWindow, nullptr);
        mListFile = FileSpec(mVolume->MountPoint(), "Mine.data");
        mWindow->SetSettings(filestest::VolumeOf(*mVolume), &mListFile, mList.get());
    }

    void TearDown() override
    {
        mAnswers.reset();
        delete mWindow;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CEditListWindow::sSaveList = nullptr;
        SetResourceFolderForTesting("");
    }

    static FSSpec FileSpec(const fs::path& folder, const std::string& name)
    {
        FSSpec spec{};
        spec.vRefNum = filestest::RefOf(folder).vRefNum;
        spec.parID = filestest::FolderID(folder);
        TextToStr255(name, spec.name);
        return spec;
    }

    // The row of `path` ("etc/ssh"), its folders expanded on the way.
    CEditListFileItem* Row(const std::string& path)
    {
        const std::vector<std::unique_ptr<LOutlineItem>>* rows = &mWindow->GetTable()->GetFirstLevelItems();
        CEditListFileItem* found = nullptr;
        for (const fs::path& part : fs::path(path)) {
            if (found != nullptr) {
                found->Expand();
                rows = &found->GetSubItems();
            }
            found = nullptr;
            for (const auto& row : *rows) {
                auto* item = dynamic_cast<CEditListFileItem*>(row.get());
                if (item != nullptr && Text(item->GetSpec().name) == part.string())
                    found = item;
            }
            if (found == nullptr)
                return nullptr;
        }
        return found;
    }

    // The rows of `paths` selected, then `message` sent as the window's button would.
    void Press(const std::vector<std::string>& paths, const char* message)
    {
        CListEditList& table = *mWindow->GetTable();
        table.UnselectAllCells();
        for (const std::string& path : paths) {
            CEditListFileItem* row = Row(path);
            ASSERT_NE(row, nullptr) << path;
            // Added to the selection, as a command-click does.
            SMouseDownEvent click{};
            click.macEvent.modifiers = cmdKey;
            table.ClickSelect(row, click);
        }
        const MessageT code = MessageT(UInt8(message[0])) << 24 | MessageT(UInt8(message[1])) << 16 |
                              MessageT(UInt8(message[2])) << 8 | UInt8(message[3]);
        mWindow->ListenToMessage(code, nullptr);
    }

    std::string Column2(const std::string& path)
    {
        SOutlineDrawContents contents{};
        Row(path)->GetDrawContents(STableCell{1, 2}, contents);
        return Text(contents.outTextString) + ((contents.outTextStyle & 1) ? " bold" : "");
    }

    std::unique_ptr<QObject> mAnswers = std::make_unique<QObject>();
    StResourceFolder mDescriptions{PackageResources()};
    std::unique_ptr<testsupport::LoopVolume> mVolume;
    std::unique_ptr<CListStructs> mList;
    CEditListWindow* mWindow = nullptr;
    FSSpec mListFile{};
};

TEST_F(CEditListWindowTest, EditsKeepATreeInNameOrder)
{
    const std::string marker = UBootableList::kEmptyFolderMarker;
    const struct {
        const char* name;
        std::vector<std::string> rows;
        const char* message;
        std::vector<std::string> entries;
    } steps[] = {
        {"a deep file into an empty list makes its folders", {"etc/ssh/sshd_config"}, "Copy",
         {"0:etc", "1:ssh", "2:sshd_config"}},
        {"an item already listed changes nothing", {"etc/ssh/sshd_config"}, "Copy",
         {"0:etc", "1:ssh", "2:sshd_config"}},
        {"siblings in name order", {"usr", "etc/fstab", "etc/ssh/moduli"}, "Copy",
         {"0:etc", "1:fstab", "1:ssh", "2:moduli", "2:sshd_config", "0:usr"}},
        {"a folder taken empty", {"etc/ssh"}, "Empt", {"0:etc", "1:fstab", "1:ssh", "2:" + marker, "0:usr"}},
        {"a folder removed with all below it", {"etc"}, "Remo", {"0:usr"}},
        {"an item not in the list is not removed", {"var"}, "Remo", {"0:usr"}},
    };
    for (const auto& step : steps) {
        Press(step.rows, step.message);
        EXPECT_EQ(Entries(*mList), step.entries) << step.name;
        if (std::string(step.message) == "Empt") {
            EXPECT_EQ(Column2("etc/ssh"), "ssh (1)") << step.name;
            EXPECT_EQ(Column2("etc/fstab"), "fstab bold") << step.name;
            mWindow->GetWidget()->grab().save("/tmp/varno-window-grabs/edit-list-240.png");
        }
    }
    EXPECT_EQ(Column2("var"), "");
}

TEST_F(CEditListWindowTest, SavedListReadsBackAsItWasAndAFailedSaveSaysSo)
{
    sSavedFile = mVolume->MountPoint() / "Mine.data";
    CEditListWindow::sSaveList = SaveByWriting;
    Press({"etc/ssh", "usr/bin/ls"}, "Copy");
    Press({"etc/ssh"}, "Empt");
    Press({}, "Save");
    CListStructs saved(nullptr, CListStructs::kOwnLength8, UBootableList::kMaxRecordSize);
    const std::string bytes = testsupport::ReadFile(mVolume->MountPoint() / "Mine.data");
    ASSERT_TRUE(saved.ReadFromBytes({reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()}, true).ok);
    EXPECT_EQ(Entries(saved), Entries(*mList));
    std::vector<UInt8> again;
    saved.WriteToBytes(again, true);
    EXPECT_EQ(std::string(again.begin(), again.end()), bytes) << "byte-identical";

    CEditListWindow::sSaveList = [](FSSpec*, CListStructs*) -> OSErr { return wrPermErr; };
    std::string shown;
    auto* timer = new QTimer(mAnswers.get());
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        for (LWindow* window : UDesktop::GetWindowList()) {
            auto* dialog = dynamic_cast<LDialogBox*>(window);
            if (dialog == nullptr || window->GetPaneID() != 2195 || !window->IsVisible())
                continue;
            Str255 text{};
            window->FindPaneByID(3)->GetDescriptor(text);
            shown = Text(text);
            timer->stop();
            qobject_cast<QAbstractButton*>(dialog->GetDefaultButton()->GetWidget())->click();
        }
    });
    timer->start(20);
    Press({}, "Save");
    EXPECT_NE(shown.find("Mine.data"), std::string::npos) << shown;
}

} // namespace
