/*
 * Runs the comparison window. StartComparison hands both volumes to the outline and starts a
 * CCompareThread that feeds it records. The idle call, every 15 ticks, reads the checkboxes into
 * the outline's mask, shows progress, and takes the thread's result once it finishes. Messages
 * from the outline refresh the two info panes on a selection change and reveal the item on a
 * double click. mThread is shared by the idle call, the destructor and SetSelectionInfos; while it
 * is set, the count line stays hidden and unwritten.
 */
#include "lists/CCompareWindow.h"

#include "engine/CCompareThread.h"
#include "filesystem/UFile.h"
#include "framework/UException.h"
#include "framework/UReanimator.h"
#include "lists/CCompareFileItem.h"
#include "lists/CListCompare.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

// Sent by the outline on a selection change and on a double click; ListenToMessage tells them
// apart.
constexpr MessageT msg_SelectionChanged = MakeOSType("RSel");
constexpr MessageT msg_DoubleClick = MakeOSType("ROpe");
// String list holding the ended-early note and the not-compared note, at these indexes.
constexpr ResIDT kStrings = 231;
enum : SInt16 { kEndedEarlyString = 1, kNotComparedString = 2 };
// Set-user-ID and set-group-ID bits of a POSIX mode, in octal.
constexpr UInt32 kSetUIDBit = 04000;
constexpr UInt32 kSetGIDBit = 02000;

// Lets a comparison whose window went end by itself instead of waiting for its owner.
class CLetGoThread : public LListener {
public:
    void ListenToMessage(MessageT, void*) override {}
};
// One shared listener for every window: it holds no state, so any number of abandoned threads can
// notify it.
CLetGoThread sLetGoThread;

// Appends the number, with thousands grouping, to the Pascal string text.
void AppendNumber(Str255 text, long number)
{
    Str255 digits;
    CStr255::ConvLongToString(number, digits, kFormatGroupThousands);
    CStr255::ConcatPStrings(text, digits);
}

void AppendText(Str255 text, const char* more)
{
    Str255 piece;
    TextToStr255(more, piece);
    CStr255::ConcatPStrings(text, piece);
}

// "drwxr-xr-x", as ls writes it.
void AppendMode(Str255 text, UInt32 mode)
{
    char letters[11] = "----------";
    // The file type is the nibble above the permission bits: 040755 gives 4, a folder, so the
    // string starts with 'd'.
    const UInt32 type = (mode / 4096) & 0xF;
    switch (type) {
    case 0:
    case 4:
        letters[0] = 'd';
        break;
    case 1:
        letters[0] = 'p';
        break;
    case 8:
        letters[0] = (mode & kSetUIDBit) ? 'u' : '-';
        break;
    case 10:
        letters[0] = 'l';
        break;
    case 12:
        letters[0] = 's';
        break;
    default:
        letters[0] = char('0' + type);
        break;
    }
    // Owner, group and others each take three bits, starting from bit 6; 0755 gives rwx, r-x, r-x,
    // so 040755 prints drwxr-xr-x.
    for (int who = 0; who < 3; ++who) {
        const UInt32 bits = mode >> (6 - 3 * who);
        if (bits & 4)
            letters[1 + 3 * who] = 'r';
        if (bits & 2)
            letters[2 + 3 * who] = 'w';
        if (bits & 1)
            letters[3 + 3 * who] = 'x';
    }
    // A set ID bit replaces the execute 'x' of the owner or group with 's'; without execute the
    // '-' stays.
    if ((mode & kSetUIDBit) && letters[3] == 'x')
        letters[3] = 's';
    if ((mode & kSetGIDBit) && letters[6] == 'x')
        letters[6] = 's';
    AppendText(text, letters);
}

} // namespace

CCompareWindow::CCompareWindow(QWidget* widget) : CWindow(widget) {}

CCompareWindow::~CCompareWindow()
{
    // Idle calls stop first, so none reaches the window while it goes.
    StopIdling();
    if (mThread == nullptr)
        return;
    // The walk is told to stop. A finished thread is resumed so that it ends. A running one sends
    // its end notification to the do-nothing listener, so it can end by itself after the window is
    // gone.
    mThread->CancelThread();
    if (mThread->ThreadFinished())
        mThread->Resume();
    else
        mThread->SetEndNotification(&sLetGoThread, 1);
}

void CCompareWindow::FinishCreateSelf()
{
    CWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kResID);
    // The outline must be pane 16 and a CListCompare; otherwise creation throws err_NilPointer.
    mList = dynamic_cast<CListCompare*>(FindPaneByID(kList));
    if (mList == nullptr)
        throw LException(err_NilPointer);
    // The window listens to the outline for these two messages.
    mList->SetSelectionMsg(msg_SelectionChanged);
    mList->SetDoubleClickMsg(msg_DoubleClick);
    mList->AddListener(this);
    PlaceNextToPreviousWindow(0);
    // Idle calls every 15 ticks drive the mask, the progress and the end of the walk.
    SetPeriodicalDelay(15);
    StartIdling();
}

void CCompareWindow::Open(LCommander* commander, SInt16 firstVolume, SInt16 secondVolume)
{
    // Nothing happens if the created window is not a CCompareWindow.
    if (auto* window = dynamic_cast<CCompareWindow*>(LWindow::CreateWindow(kResID, commander)))
        window->StartComparison(firstVolume, secondVolume);
}

void CCompareWindow::StartComparison(SInt16 firstVolume, SInt16 secondVolume)
{
    // The outline needs both volumes before any row is drawn, since it finds each side's item
    // through them.
    mList->SetVolumes(firstVolume, secondVolume);
    Str255 name;
    // A volume whose name can't be read leaves its pane's text as it was.
    if (UFile::GetVolumeName(firstVolume, name) == noErr)
        SetItemString(kFirstName, name);
    if (UFile::GetVolumeName(secondVolume, name) == noErr)
        SetItemString(kSecondName, name);
    // The counts stay hidden and the progress shows until SpendTimeSelf sees the thread finish.
    SetItemVisible(kCounts, false);
    SetItemVisible(kProgress, true);
    // Both walks start at each volume's root folder and report their records into the outline.
    mThread = new CCompareThread(firstVolume, fsRtDirID, secondVolume, fsRtDirID, mList);
    mThread->Resume();
    Show();
}

void CCompareWindow::ListenToMessage(MessageT message, void*)
{
    if (message == msg_SelectionChanged)
        SetSelectionInfos();
    else if (message == msg_DoubleClick)
        RevealSelection();
}

void CCompareWindow::SpendTimeSelf(const EventRecord&)
{
    // Items on one side only, clashes and items not compared always show.
    UInt16 mask = kFileAndFolder | kNotCompared;
    // Each checked box adds its kind of difference; SetMask rebuilds only when the result changed.
    if (GetItemState(kSizesBox))
        mask |= kSizeDiffers;
    if (GetItemState(kDatesBox))
        mask |= kDateDiffers;
    if (GetItemState(kFileOwnersBox))
        mask |= kFileOwnerDiffers;
    if (GetItemState(kFolderOwnersBox))
        mask |= kFolderOwnerDiffers;
    mList->SetMask(mask);

    if (mThread == nullptr)
        return;
    const UInt32 total = mThread->mTotalFiles;
    const UInt32 compared = mThread->mComparedFiles;
    SInt32 progress = 0;
    // Progress is in thousandths: 100 of 400 gives 250. Up to a million files the product is taken
    // in 64 bits. Above that, the total is divided first, so 500000 of 2000000 gives 500000 / 2000
    // = 250.
    if (total != 0)
        progress = SInt32(total <= 1000000 ? UInt64(compared) * 1000 / total : compared / (total / 1000));
    SetItemValue(kProgress, progress);
    // Until the thread finishes, only the progress changes.
    if (!mThread->ThreadFinished())
        return;
    // The end error is kept before the thread is resumed to end and then forgotten.
    mEndError = mThread->mEndError;
    mThread->Resume();
    mThread = nullptr;
    SetItemValue(kProgress, 0);
    SetItemVisible(kProgress, false);
    // Rows of folders whose content came after them were not built yet.
    mList->ExpandFolder(nullptr, 0);
    // The counts show only now, and SetSelectionInfos writes them because mThread is null.
    SetItemVisible(kCounts, true);
    SetSelectionInfos();
}

void CCompareWindow::SetSelectionInfos()
{
    long inSelection = 0;
    // Only the first selected row is described.
    const auto* row = static_cast<CCompareFileItem*>(mList->GetFirstSelectedItem());
    if (row != nullptr) {
        FSSpec first;
        FSSpec second;
        mList->GetItemSpec(row->GetIndex(), &first, &second);
        const PaneIDT panes[2] = {kFirstInfo, kSecondInfo};
        const FSSpec* items[2] = {&first, &second};
        for (int side = 0; side < 2; ++side) {
            Str255 text{};
            // A not-compared entry gets the note first, on both sides.
            if (mList->GetList().GetItem(row->GetIndex()).differences & kNotCompared) {
                GetIndString(text, kStrings, kNotComparedString);
                AppendText(text, "\n");
            }
            // A side without the item (volume 0) shows only the note, or nothing.
            if (items[side]->vRefNum != 0) {
                Str255 information;
                GetInformation(*items[side], information);
                CStr255::ConcatPStrings(text, information);
            }
            SetItemString(panes[side], text);
        }
        // Counts the entries within the selected folder that meet the mask; for a file this is 0,
        // so only the total shows.
        inSelection = mList->CountShown(row->GetIndex());
    } else {
        SetEmptyString(kFirstInfo);
        SetEmptyString(kSecondInfo);
    }
    // While the walk runs, the count line stays hidden and is left as it is.
    if (mThread != nullptr)
        return;
    // Reads, for example, "12 / 3456" for a folder with 12 shown entries among 3456, followed by
    // the ended-early note when the walk stopped on an error.
    Str255 counts{};
    if (inSelection != 0) {
        AppendNumber(counts, inSelection);
        AppendText(counts, " / ");
    }
    AppendNumber(counts, mList->CountShown(0));
    if (mEndError != noErr) {
        Str255 endedEarly;
        GetIndString(endedEarly, kStrings, kEndedEarlyString);
        AppendText(counts, " ");
        CStr255::ConcatPStrings(counts, endedEarly);
    }
    SetItemString(kCounts, counts);
}

void CCompareWindow::RevealSelection()
{
    const auto* row = static_cast<CCompareFileItem*>(mList->GetFirstSelectedItem());
    if (row == nullptr)
        return;
    FSSpec first;
    FSSpec second;
    mList->GetItemSpec(row->GetIndex(), &first, &second);
    // The first volume's item is preferred; if neither side has it, nothing is revealed.
    const FSSpec& item = first.vRefNum != 0 ? first : second;
    if (item.vRefNum != 0)
        UFile::NewSendRevealFileAppleEvent(&item, 1);
}

void CCompareWindow::GetInformation(const FSSpec& item, Str255 outText)
{
    outText[0] = 0;
    // Folders get no size and date line.
    if (!UFile::IsFolder(item.vRefNum, item.parID, item.name)) {
        UInt64 size = 0;
        UFile::GetFileU64Size(item.vRefNum, item.parID, item.name, &size);
        AppendNumber(outText, long(size));
        AppendText(outText, " - ");
        const unsigned long date = UFile::GetFileModificationDate(item.vRefNum, item.parID, item.name);
        Str255 piece;
        CStr255::ConvDateToString(date, piece, kFormatDateShort);
        CStr255::ConcatPStrings(outText, piece);
        AppendText(outText, " ");
        // The date counts seconds, so the remainder by 86400 is the time within its day.
        CStr255::ConvTimeToString(date % 86400, piece, kFormatTimeSeconds);
        CStr255::ConcatPStrings(outText, piece);
        AppendText(outText, "\n");
    }
    long owner = 0;
    long group = 0;
    long access = 0;
    // Owner and group each print as their name, when found, then their value in parentheses; this
    // part is skipped when the owner can't be read.
    if (UFile::GetOwner(item.vRefNum, item.parID, item.name, &owner, &group, &access) == noErr) {
        Str255 name;
        if (UFile::GetOwnerName(item.vRefNum, owner, name) == noErr)
            CStr255::ConcatPStrings(outText, name);
        AppendText(outText, "(");
        CStr255::ConcatPStrings(outText, owner);
        AppendText(outText, ") ");
        if (UFile::GetGroupName(item.vRefNum, group, name) == noErr)
            CStr255::ConcatPStrings(outText, name);
        AppendText(outText, "(");
        CStr255::ConcatPStrings(outText, group);
        AppendText(outText, ") ");
    }
    FSCatalogInfo info{};
    // When the permissions can't be read, dashes take the place of the mode.
    if (UFile::GetMacOSXInfos(item.vRefNum, item.parID, item.name, &info, nullptr, kFSCatInfoPermissions) == noErr)
        AppendMode(outText, info.permissions[2]);
    else
        AppendText(outText, "----------");
}
