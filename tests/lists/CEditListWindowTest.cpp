// The edit list window on a real volume: items added with their enclosing folders,
// siblings kept in name order, folders taken empty or removed with all below them,
// the list saved and read back, and a save that cannot be written.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/LStdButton.h"
#include "framework/QuickDraw.h"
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

// The Pascal string's characters are copied as they are, with no MacRoman conversion.
std::string Text(ConstStr255Param text)
{
    return std::string(Str255View(text));
}

// "depth:name" of each entry, in list order.
std::vector<std::string> Entries(CListStructs& list)
{
    // List indexes run from 1 to GetCount().
    std::vector<std::string> entries;
    for (long i = 1; i <= list.GetCount(); ++i) {
        BootableRecordStruct record;
        // A record that fails to decode is reported as a failure, but an entry is still pushed
        // from whatever the record holds.
        EXPECT_TRUE(UBootableList::Decode(reinterpret_cast<const UInt8*>(list.GetNthStructPtr(i)),
                                          list.GetNthStructLength(i), &record));
        entries.push_back(std::to_string(record.depth) + ":" + Text(record.name));
    }
    return entries;
}

// The application's save, as the window reaches it: the list linked and written where
// the test says.
fs::path sSavedFile;
// The FSSpec is not used; the bytes go to sSavedFile. Siblings are linked before the list is
// written.
OSErr SaveByWriting(FSSpec*, CListStructs* list)
{
    UBootableList::LinkSiblings(*list);
    std::vector<UInt8> bytes;
    list->WriteToBytes(bytes, true);
    std::ofstream out(sSavedFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // Checked after close, so a failure to open, write or close the stream gives ioErr.
    return out ? noErr : ioErr;
}

class CEditListWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
        // The resource folder is set and the classes registered before CreateWindow, so kResID
        // builds a CEditListWindow with a CListEditList, and Dlog resources build CWindow.
        SetResourceFolderForTesting(PackageResources().string());
        URegistrar::RegisterClass<CListEditList>(MakeOSType("LCrL"));
        URegistrar::RegisterClass<CEditListWindow>(MakeOSType("WCrL"));
        URegistrar::RegisterClass<CWindow>(MakeOSType("Dlog"));
        mVolume = std::make_unique<testsupport::LoopVolume>("VarnoEdit" + std::to_string(getpid()));
        // Top-level folders etc, usr and var, with etc/ssh one level deeper. Each file holds its
        // own path as text.
        for (const char* file : {"etc/fstab", "etc/hosts", "etc/ssh/sshd_config", "etc/ssh/moduli", "usr/bin/ls",
                                 "usr/lib/libc.so", "var/log/syslog"}) {
            fs::create_directories((mVolume->MountPoint() / file).parent_path());
            std::ofstream(mVolume->MountPoint() / file) << file;
        }
        mList = UBootableList::NewList();
        mWindow = dynamic_cast<CEditListWindow*>(LWindow::CreateWindow(CEditListWindow::kResID, nullptr));
        ASSERT_NE(mWindow, nullptr);
        // The list file is placed on the loop volume itself.
        mListFile = FileSpec(mVolume->MountPoint(), "Mine.data");
        mWindow->SetSettings(filestest::VolumeOf(*mVolume), &mListFile, mList.get());
    }

    void TearDown() override
    {
        // mAnswers goes first, which deletes any timer parented to it, so none fires after the
        // window is gone.
        mAnswers.reset();
        delete mWindow;
        // Objects queued with deleteLater are deleted now, not in a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The static save hook is cleared so the next test starts without one.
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
        // Iterating a path gives its parts, so "etc/ssh" gives "etc" then "ssh". Each part after
        // the first expands the row found for the part before it; the last row found is not
        // expanded.
        for (const fs::path& part : fs::path(path)) {
            if (found != nullptr) {
                found->Expand();
                rows = &found->GetSubItems();
            }
            found = nullptr;
            for (const auto& row : *rows) {
                auto* item = dynamic_cast<CEditListFileItem*>(row.get());
                // If two rows at one level match, the later one wins.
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
        // The four characters are packed high byte first, as a four-char code: "Copy" gives
        // 0x436F7079.
        const MessageT code = MessageT(UInt8(message[0])) << 24 | MessageT(UInt8(message[1])) << 16 |
                              MessageT(UInt8(message[2])) << 8 | UInt8(message[3]);
        mWindow->ListenToMessage(code, nullptr);
    }

    // What a press of `button` with `modifiers` on the row's name brings up: the items of
    // the pop-up menu, or "no menu". The menu is looked at once it is up, then left
    // with its first item chosen. `grab` names a grab of the window with the menu.
    std::string ClickRow(const std::string& path, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                         const std::string& grab = "")
    {
        CEditListFileItem* row = Row(path);
        EXPECT_NE(row, nullptr) << path;
        if (row == nullptr)
            return "";
        CListEditList& table = *mWindow->GetTable();
        // The row is scrolled into view and events processed before its text rectangle is read, so
        // the point clicked below lies on the row as drawn.
        table.ScrollItemIntoView(row);
        QCoreApplication::processEvents();
        SOutlineDrawContents contents{};
        row->GetDrawContents(STableCell{1, 1}, contents);
        const QPoint where((contents.prTextRect.left + contents.prTextRect.right) / 2,
                           (contents.prTextRect.top + contents.prTextRect.bottom) / 2);
        std::string shown = "no menu";
        // Waits for the menu, which runs its own loop until it is left.
        QTimer waiting;
        // QMenu runs a nested event loop inside sendEvent, so this 5 ms timer fires while the
        // press is still being handled. Choosing the first item and closing the menu lets the
        // nested loop, and sendEvent, return.
        QObject::connect(&waiting, &QTimer::timeout, [this, &waiting, &shown, grab] {
            auto* menu = OpenDialog<QMenu>();
            if (menu == nullptr)
                return;
            waiting.stop();
            shown.clear();
            for (QAction* action : menu->actions())
                shown += (shown.empty() ? "" : ",") + action->text().toStdString();
            if (!grab.empty()) {
                QImage window = mWindow->GetWidget()->grab().toImage();
                QPainter painter(&window);
                painter.drawImage(mWindow->GetWidget()->mapFromGlobal(menu->pos()), menu->grab().toImage());
                painter.end();
                window.save(QString::fromStdString("/tmp/varno-window-grabs/" + grab + ".png"));
            }
            menu->actions().front()->trigger();
            menu->close();
        });
        waiting.start(5);
        QWidget* content = table.GetContentWidget();
        const QPointF global = content->mapToGlobal(QPointF(where));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(where), global, button, button, modifiers);
        QCoreApplication::sendEvent(content, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(where), global, button, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(content, &release);
        // If no menu came up, shown is still "no menu"; the timer is destroyed on return and stops
        // polling.
        return shown;
    }

    std::string Column2(const std::string& path)
    {
        SOutlineDrawContents contents{};
        Row(path)->GetDrawContents(STableCell{1, 2}, contents);
        // Bit 0 of the style is bold in QuickDraw's style set.
        return Text(contents.outTextString) + ((contents.outTextStyle & 1) ? " bold" : "");
    }

    // Parent of timers that tests create, so TearDown can delete them all at once.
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
    // The steps share one list, so each step's entries build on the step before. The "Empt" step
    // replaces everything below etc/ssh with one marker entry at depth 2, and removing etc takes
    // fstab, ssh and the marker with it.
    for (const auto& step : steps) {
        Press(step.rows, step.message);
        EXPECT_EQ(Entries(*mList), step.entries) << step.name;
        if (std::string(step.message) == "Empt") {
            EXPECT_EQ(Column2("etc/ssh"), "ssh (1)") << step.name;
            EXPECT_EQ(Column2("etc/fstab"), "fstab bold") << step.name;
            // The grab is kept for people to look at, and nothing is asserted on it.
            mWindow->GetWidget()->grab().save("/tmp/varno-window-grabs/edit-list-240.png");
        }
    }
    // A row not in the list shows nothing in the second column.
    EXPECT_EQ(Column2("var"), "");
}

TEST_F(CEditListWindowTest, AControlClickShowsWhatTheListHoldsBelowTheRowAndChangesNothing)
{
    // The list now holds etc, with fstab and ssh/sshd_config below it, and usr.
    Press({"etc/ssh/sshd_config", "etc/fstab", "usr"}, "Copy");
    const std::vector<std::string> entries = Entries(*mList);
    const struct {
        const char* row;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    } cases[] = {
        {"etc", Qt::RightButton, Qt::NoModifier, "fstab,ssh"},
        {"etc/ssh", Qt::RightButton, Qt::NoModifier, "sshd_config"},
        {"usr", Qt::RightButton, Qt::NoModifier, "no menu"}, // listed whole
        {"etc/ssh/sshd_config", Qt::RightButton, Qt::NoModifier, "no menu"},
        {"var", Qt::RightButton, Qt::NoModifier, "etc,usr"}, // not listed: the first level
        {"var", Qt::LeftButton, Qt::MetaModifier, "etc,usr"}, // the platform's control key
        {"etc", Qt::LeftButton, Qt::NoModifier, "no menu"},
        {"etc", Qt::LeftButton, Qt::ControlModifier, "no menu"}, // the command key: the selection
    };
    // Every click must leave the list as it was, even though ClickRow chooses a menu's first item.
    for (const auto& c : cases) {
        EXPECT_EQ(ClickRow(c.row, c.button, c.modifiers), c.shown) << c.row << " " << c.button << " " << c.modifiers;
        EXPECT_EQ(Entries(*mList), entries) << c.row;
    }
    // A control-click takes the row alone as the selection, as a plain click does.
    Press({"etc", "usr"}, "SelL");
    ClickRow("etc/ssh", Qt::RightButton, Qt::NoModifier, "edit-list-240-menu");
    const std::vector<LOutlineItem*> selected = mWindow->GetTable()->GetSelectedItems();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front(), Row("etc/ssh"));
}

TEST_F(CEditListWindowTest, TheTableHandsSelectAllAndWhatItHearsToTheWindow)
{
    CListEditList& table = *mWindow->GetTable();
    // Selecting the window makes the table the target, so key events reach it.
    mWindow->Select();
    EXPECT_EQ(LCommander::GetTarget(), &table);
    Press({"etc"}, "SelL");
    // Select All reaches the window, which leaves the selection alone.
    QWidget* view = table.GetContentWidget()->parentWidget();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(view, &selectAll);
    EXPECT_EQ(table.GetSelectedItems(), std::vector<LOutlineItem*>{Row("etc")});
    // SelL only selected a row, and Select All leaves it alone, so the list is still empty.
    EXPECT_TRUE(mList->GetCount() == 0);
    // A message the table hears is the window's to act on.
    table.ListenToMessage(MakeOSType("Copy"), nullptr);
    EXPECT_EQ(Entries(*mList), std::vector<std::string>{"0:etc"});
}

TEST_F(CEditListWindowTest, EveryRowLiesOnTheGreyBand)
{
    Press({"etc/ssh/sshd_config"}, "Copy");
    CListEditList& table = *mWindow->GetTable();
    // Listed or not, file or folder, selected or not.
    for (const char* path : {"etc", "etc/ssh", "etc/ssh/sshd_config", "etc/fstab", "usr", "var/log/syslog"}) {
        CEditListFileItem* row = Row(path);
        ASSERT_NE(row, nullptr) << path;
        table.SelectItem(row);
        // 40 pixels wide and 20 high. The Rect below is in QuickDraw order, top, left, bottom,
        // right.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // Drawing goes to the image only while the port exists; the braces end it before the
            // pixels are read.
            StPaintPort port(&image);
            row->DrawRowAdornments(Rect{0, 0, 20, 40});
        }
        EXPECT_EQ(image.pixel(1, 1), qRgb(0xEE, 0xEE, 0xEE)) << path;
        EXPECT_EQ(image.pixel(38, 19), qRgb(0xEE, 0xEE, 0xEE)) << path;
        // The left, top and right edges must stay white, so the band is inset from the drawn
        // rectangle.
        for (const QPoint edge : {QPoint(0, 5), QPoint(5, 0), QPoint(39, 5)})
            EXPECT_EQ(image.pixel(edge), qRgb(0xFF, 0xFF, 0xFF)) << path << ": a pixel left at the edge";
    }
}

TEST_F(CEditListWindowTest, SavedListReadsBackAsItWasAndAFailedSaveSaysSo)
{
    // The save hook writes to the same file name as mListFile, on the volume.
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
    // Writing the list read back must reproduce the saved file byte for byte.
    EXPECT_EQ(std::string(again.begin(), again.end()), bytes) << "byte-identical";

    // A save that always fails with wrPermErr.
    CEditListWindow::sSaveList = [](FSSpec*, CListStructs*) -> OSErr { return wrPermErr; };
    std::string shown;
    // Parented to mAnswers, so TearDown deletes the timer even if the alert never appears.
    auto* timer = new QTimer(mAnswers.get());
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        for (LWindow* window : UDesktop::GetWindowList()) {
            auto* dialog = dynamic_cast<LDialogBox*>(window);
            // The alert looked for is the visible dialog with pane ID 2195; its pane 3 holds the
            // message.
            if (dialog == nullptr || window->GetPaneID() != 2195 || !window->IsVisible())
                continue;
            Str255 text{};
            window->FindPaneByID(3)->GetDescriptor(text);
            shown = Text(text);
            timer->stop();
            // Clicking the default button ends the alert's modal loop, so Press below can return.
            qobject_cast<QAbstractButton*>(dialog->GetDefaultButton()->GetWidget())->click();
        }
    });
    // Started before Press, because the alert's loop runs inside Press and only the timer can
    // answer it.
    timer->start(20);
    Press({}, "Save");
    EXPECT_NE(shown.find("Mine.data"), std::string::npos) << shown;
}

} // namespace
