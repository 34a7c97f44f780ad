// The main window's disk images: the image of a run or of the builder, the burn
// confirmation and the burn itself, and the burning of an image the user chooses.

#include <memory>

#include "app/CDiskImage.h"
#include "app/CMainWindow.h"
#include "filesystem/UFile.h"
#include "framework/StDialogHandler.h"
#include "platform/DateTimeUtils.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

// Entries of this string list are read with GetIndString: the images folder name and the fallback
// file and volume names used by CreateDiskImage.
constexpr ResIDT kApplicationStrings = 128;
constexpr SInt16 kImagesFolderString = 8;
constexpr SInt16 kImageFileString = 9;
constexpr SInt16 kImageVolumeString = 10;

constexpr ResIDT kReplaceImageAlert = 261;
constexpr ResIDT kConfirmBurnDialog = 260;
constexpr ResIDT kBurnDialog = 264;
constexpr ResIDT kDeleteImageAlert = 265;
constexpr MessageT msg_ShowImage = MakeOSType("ShID");
constexpr PaneIDT kBurnStopButton = 1;
constexpr PaneIDT kBurnProgressText = 10;
constexpr UInt32 kBurnReadTicks = 30;

// Pascal string with a length byte of 4 before ".dmg"; BurnExistingImage removes it from the
// volume name.
const UInt8 kImageExtension[] = "\4.dmg";

} // namespace

// Puts the image in a folder beside the application package, creating the folder if needed.
// Returns false when the package or the folder can't be found, before any image is made.
Boolean CMainWindow::CreateDiskImage(ConstStr255Param fileName, ConstStr255Param volumeName, long megabytes)
{
    FSSpec package{};
    Str255 folderName;
    GetIndString(folderName, kApplicationStrings, kImagesFolderString);
    long folderID = 0;
    if (UFile::GetThisAppPackageFSSpec(&package) != noErr ||
        UFile::CreateOrGetFolder(package.vRefNum, package.parID, folderName, &folderID, nullptr) != noErr)
        return false;

    Str255 file;
    Str255 volume;
    // A given file name is used only if it is longer than four characters; a null or shorter name
    // is replaced by the default from the string list.
    if (fileName != nullptr && fileName[0] > 4)
        CStr255::CopyPString(fileName, file);
    else
        GetIndString(file, kApplicationStrings, kImageFileString);
    if (volumeName != nullptr && volumeName[0] > 0)
        CStr255::CopyPString(volumeName, volume);
    else
        GetIndString(volume, kApplicationStrings, kImageVolumeString);

    FSSpec image{};
    UFile::MakeFileSpec(package.vRefNum, folderID, file, &image);
    // keep is true only when a file of that name exists, its size in whole megabytes equals the
    // request, and DoAlert returns false. For example, 716800 KB / 1024 = 700 matches a request of
    // 700. Any other size, or a missing file, leaves keep false.
    Boolean keep = false;
    if (UFile::ExistsOnDisk(image.vRefNum, image.parID, image.name) &&
        long(UFile::GetFileSizeKB(image.vRefNum, image.parID, image.name) / 1024) == megabytes)
        keep = !DoAlert(kReplaceImageAlert, image.name);
    // Any image held before is destroyed here. The new one stays owned by the window until
    // FinishCopy or SpendTimeRunningCopy resets mDiskImage.
    mDiskImage = std::make_unique<CDiskImage>();
    return mDiskImage->CreateDiskImage(&image, volume, megabytes, keep);
}

// Shared by both burn dialogs: it brings the application forward, places the dialog over this
// window and titles it with the image's volume name. Returns null when the handler's dialog is not
// a CWindow, which both callers treat as failure.
CWindow* CMainWindow::ShowImageDialog(StDialogHandler& handler, CDiskImage* image)
{
    auto* dialog = dynamic_cast<CWindow*>(handler.GetDialog());
    if (dialog == nullptr)
        return nullptr;
    UFile::SetMeFrontProcess();
    dialog->PlaceOver(this);
    dialog->SetDescriptor(image->GetVolumeName());
    dialog->Show();
    dialog->Select();
    return dialog;
}

Boolean CMainWindow::ConfirmToBurnCD(CDiskImage* image)
{
    if (image == nullptr)
        return false;
    StDialogHandler handler(kConfirmBurnDialog, this);
    if (ShowImageDialog(handler, image) == nullptr)
        return false;
    // Runs until OK or Cancel. The show-image message sends an open event for the image file and
    // keeps the dialog up; other messages are ignored.
    for (;;) {
        const MessageT message = handler.DoDialog();
        if (message == msg_OK || message == msg_Cancel)
            return message == msg_OK;
        if (message == msg_ShowImage) {
            const FSSpec& file = image->GetImage();
            UFile::SendOpenFileOrFolderEvent(file.vRefNum, file.parID, file.name, true);
        }
    }
}

Boolean CMainWindow::ExecuteBurnCD(CDiskImage* image)
{
    if (image == nullptr)
        return false;
    // burnt becomes false only on Cancel. The inner block closes the burn dialog before the delete
    // alert is shown.
    Boolean burnt = true;
    {
        StDialogHandler handler(kBurnDialog, this);
        CWindow* dialog = ShowImageDialog(handler, image);
        if (dialog == nullptr)
            return false;
        dialog->SetItemVisible(kBurnStopButton, true);
        // Starts the burn process. The loop then polls the dialog on every pass but reads the
        // process output no more than once every kBurnReadTicks ticks.
        image->BurnCD(true);
        Str255 line = {0};
        UInt32 nextRead = TickCount() + kBurnReadTicks;
        do {
            if (handler.DoDialog() == msg_Cancel) {
                image->KillProcess();
                dialog->SetItemEnable(kBurnStopButton, false);
                burnt = false;
            }
            // The signed difference keeps the check correct when TickCount wraps past zero.
            // Example: nextRead 10 and TickCount 0xFFFFFFF0 give a negative difference, so no read
            // happens yet.
            if (burnt && SInt32(TickCount() - nextRead) >= 0) {
                image->ReadPipe(line);
                nextRead = TickCount() + kBurnReadTicks;
                // Only a non-empty line replaces the progress text. Clearing the length byte keeps
                // the shown text until new output arrives.
                if (line[0] != 0) {
                    dialog->SetItemString(kBurnProgressText, line);
                    line[0] = 0;
                }
            }
        } while (burnt && image->IsBusy());
    }
    const FSSpec& file = image->GetImage();
    // After a finished burn the user is asked whether to delete the image file; the result of
    // FSpDelete is not checked.
    if (burnt && DoAlert(kDeleteImageAlert, file.name))
        FSpDelete(&file);
    return burnt;
}

// Wraps a user-chosen file in a stack CDiskImage without creating anything, then runs the same
// confirm and burn steps as a built image.
void CMainWindow::BurnExistingImage()
{
    FSSpec file{};
    if (!UFile::ChooseFile(&file, false))
        return;
    // The volume name is the file's name without its ".dmg".
    Str255 volume;
    // The long file name is preferred; if it can't be read, the FSSpec's short name is used.
    if (UFile::GetFileLongName(file.vRefNum, file.parID, file.name, volume) != noErr)
        CStr255::CopyPString(file.name, volume);
    CStr255::RemoveInPString(kImageExtension, volume);
    CDiskImage image;
    image.SetImage(&file, volume);
    if (ConfirmToBurnCD(&image))
        ExecuteBurnCD(&image);
}
