// The main window's disk images: the image of a run or of the builder, the burn
// confirmation and the burn itself, the burning of an image the user chooses, and
// the window's share of a clone onto a series of disk images.

#include <algorithm>
#include <memory>

#include "app/CDiskImage.h"
#include "app/CMainWindow.h"
#include "engine/CActionThread.h"
#include "filesystem/UFile.h"
#include "framework/StDialogHandler.h"
#include "platform/Administrators.h"
#include "platform/DateTimeUtils.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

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
constexpr PaneIDT kBurnCloseButton = 2;
constexpr PaneIDT kBurnProgressText = 10;
constexpr UInt32 kBurnReadTicks = 30;

const UInt8 kImageExtension[] = "\4.dmg";

// The series of disk images.
constexpr ResIDT kVolumeStrings = 130;
constexpr SInt16 kCreatingString = 10;
constexpr SInt16 kMountingString = 11;
constexpr ResIDT kImageIgnoresOwnershipAlert = 258;
constexpr UInt32 kMountTicks = 1800;
constexpr long kImageVolumeMode = 01775;
constexpr PaneIDT kDestinationName = 310;
constexpr PaneIDT kFillBar = 316;

} // namespace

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
    Boolean keep = false;
    if (UFile::ExistsOnDisk(image.vRefNum, image.parID, image.name) &&
        long(UFile::GetFileSizeKB(image.vRefNum, image.parID, image.name) / 1024) == megabytes)
        keep = !DoAlert(kReplaceImageAlert, image.name);
    mDiskImage = std::make_unique<CDiskImage>();
    return mDiskImage->CreateDiskImage(&image, volume, megabytes, keep);
}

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
    Boolean burnt = true;
    {
        StDialogHandler handler(kBurnDialog, this);
        CWindow* dialog = ShowImageDialog(handler, image);
        if (dialog == nullptr)
            return false;
        dialog->SetItemVisible(kBurnStopButton, true);
        image->BurnCD(true);
        Str255 line = {0};
        UInt32 nextRead = TickCount() + kBurnReadTicks;
        do {
            if (handler.DoDialog() == msg_Cancel) {
                image->KillProcess();
                dialog->SetItemEnable(kBurnStopButton, false);
                burnt = false;
            }
            if (burnt && SInt32(TickCount() - nextRead) >= 0) {
                image->ReadPipe(line);
                nextRead = TickCount() + kBurnReadTicks;
                if (line[0] != 0) {
                    dialog->SetItemString(kBurnProgressText, line);
                    line[0] = 0;
                }
            }
        } while (burnt && image->IsBusy());
        // A failed burn put nothing on a disc: it shows its last words until closed,
        // and the image is not offered for deletion.
        if (burnt && !image->ProcessSucceeded()) {
            burnt = false;
            for (Boolean ended = true; ended; line[0] = 0) {
                ended = image->ReadPipe(line);
                if (line[0] != 0)
                    dialog->SetItemString(kBurnProgressText, line);
            }
            dialog->SetItemVisible(kBurnStopButton, false);
            dialog->SetItemVisible(kBurnCloseButton, true);
            while (handler.DoDialog() != msg_Cancel) {
            }
        }
    }
    const FSSpec& file = image->GetImage();
    if (burnt && DoAlert(kDeleteImageAlert, file.name))
        FSpDelete(&file);
    return burnt;
}

void CMainWindow::BurnExistingImage()
{
    FSSpec file{};
    if (!UFile::ChooseFile(&file, false))
        return;
    // The volume name is the file's name without its ".dmg".
    Str255 volume;
    if (UFile::GetFileLongName(file.vRefNum, file.parID, file.name, volume) != noErr)
        CStr255::CopyPString(file.name, volume);
    CStr255::RemoveInPString(kImageExtension, volume);
    CDiskImage image;
    image.SetImage(&file, volume);
    if (ConfirmToBurnCD(&image))
        ExecuteBurnCD(&image);
}

Boolean CMainWindow::SpendTimeImageSeries()
{
    CActionThread& thread = *mThread;
    FSSpec& destination = thread.mSettings.destination;
    if (thread.mWaitingForVolume) {
        UFile::UnmountAndEjectVolume(destination.vRefNum);
        destination.vRefNum = 0;
        if (mDiskImage == nullptr || thread.mSettings.discSizeOption != 0) {
            thread.mWaitingForVolume = false;
            mDiskImage.reset();
        } else if (mBurning) {
            if (!mDiskImage->IsBusy()) {
                mBurning = false;
                thread.mWaitingForVolume = false;
                mDiskImage.reset();
            }
        } else if (ConfirmToBurnCD(mDiskImage.get())) {
            ExecuteBurnCD(mDiskImage.get());
            mIdleSkip = 5;
            mBurning = true;
        } else {
            thread.mWaitingForVolume = false;
            mDiskImage.reset();
        }
        return true;
    }
    if (destination.vRefNum != 0)
        return false;
    if (mImageStep == 0)
        MakeNextSeriesImage();
    else
        UseMountedSeriesImage();
    return true;
}

void CMainWindow::MakeNextSeriesImage()
{
    if (mDiskImage == nullptr) {
        ++mImageCounter;
        // The source's name, safe as a file name and cut to 23 characters, "#" and a
        // number of three digits (the hundreds go on past "9").
        Str255 name;
        UFile::GetVolumeName(mThread->mSettings.source.vRefNum, name);
        CStr255::GetUNIXFileName(name);
        name[0] = std::min<UInt8>(name[0], 23);
        CStr255::AddCharToPString(name, '#');
        CStr255::AddCharToPString(name, char('0' + mImageCounter / 100));
        CStr255::AddCharToPString(name, char('0' + mImageCounter / 10 % 10));
        CStr255::AddCharToPString(name, char('0' + mImageCounter % 10));
        Str255 fileName;
        CStr255::CopyPString(name, fileName);
        CStr255::ConcatPStrings(fileName, kImageExtension);
        CreateDiskImage(fileName, name, long(mThread->mSettings.discSizeMB));
    }
    if (mDiskImage == nullptr)
        return;
    long perMille = 0;
    if (mDiskImage->IsImageCreated(&perMille)) {
        mImageStep = 1;
        mDiskImage->MountDiskImage(false);
        mIdleSkip = 5;
        mMountDeadline = TickCount() + kMountTicks;
        SetItemString(kDestinationName, kVolumeStrings, kMountingString);
        SetItemValue(kFillBar, 0);
    } else {
        Str255 text;
        Str255 percent;
        GetIndString(text, kVolumeStrings, kCreatingString);
        CStr255::ConvLongToString(perMille / 10, percent, 0);
        CStr255::Replace0InPString(percent, text);
        SetItemString(kDestinationName, text);
        SetItemValue(kFillBar, SInt32(perMille));
    }
}

void CMainWindow::UseMountedSeriesImage()
{
    if (mDiskImage->IsBusy()) {
        // A mount that hangs is stopped; the run then waits for the user to stop it.
        if (mMountDeadline != 0 && SInt32(TickCount() - mMountDeadline) > 0) {
            mDiskImage->KillProcess();
            mMountDeadline = 0;
        }
        return;
    }
    const SInt16 volume = UFile::GetMountedVolume(mDiskImage->GetVolumeName(), false);
    if (volume == 0)
        return;
    UFile::SetVolumePermissions(volume, kImageVolumeMode);
    UFile::SetVolumeOwner(volume, 0, long(GroupFromMacGroup(kMacAdministratorsGroup)));
    if (UFile::DoesVolumeIgnorePermissions(volume))
        ChangeIgnorePermissions(volume, false);
    if (UFile::DoesVolumeIgnorePermissions(volume) && !DoAlert(kImageIgnoresOwnershipAlert, mDiskImage->GetVolumeName())) {
        ObeyCommand(MakeOSType("Stop"), nullptr);
    } else {
        UFile::GetVolumeSpec(volume, &mThread->mSettings.destination);
        ShowVolumeName(volume, kDestinationName);
    }
    mImageStep = 0;
}
