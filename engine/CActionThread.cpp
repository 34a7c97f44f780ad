#include "engine/CActionThread.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/CCopyFileThread.h"
#include "engine/CDeleteFolder.h"
#include "engine/CLinkFileThread.h"
#include "engine/CScanFolder.h"
#include "engine/URootFolders.h"
#include "filesystem/CFileObject.h"
#include "filesystem/UFile.h"
#include "platform/Catalog.h"
#include "platform/DateTimeUtils.h"
#include "platform/Resources.h"
#include "toolkit/CListStr255.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr long kYieldPeriod = 12;
constexpr long kPauseTicks = 30;
constexpr ResIDT kStringsID = 128;
constexpr SInt16 kSkipFolderIndex = 8;
constexpr SInt16 kReportNameIndex = 11;
// Owner and group 0 with standard rights: the three rights bytes keep only their
// high bits before the standard ones are added.
constexpr long kRootAccessMask = 0x78F8F8F8;
constexpr long kRootFolderAccess = 0x00030307;
constexpr long kRootFileAccess = 0x00030707;
constexpr std::size_t kFileTextNameLimit = 50;
constexpr UInt32 kMegabyteDisplay = 10000;
constexpr unsigned char kSizeOpening[] = "\x02 (";

constexpr unsigned char kUsersName[] = "\x05Users";
constexpr unsigned char kNetworkName[] = "\x07Network";

Boolean IsFolderRecord(const CompFolderStruct& record)
{
    return (record.flags & kCompFolder) != 0;
}

// The string of a string list, cut to fit a Str31.
void GetIndString31(unsigned char* out, ResIDT listID, SInt16 index)
{
    Str255 text;
    GetIndString(text, listID, index);
    CStr255::CopyPString(text, out, 31);
}

SInt32 FolderID(const FSSpec& spec)
{
    long id = 0;
    return UFile::GetFolderContentID(&spec, &id) ? SInt32(id) : 0;
}

// Whether the running process may change owners: its effective user is root, as in a
// root-owned set-uid application or a process that root started. The executable's own
// owner and set-uid bit are not enough: a set-uid run that gave its rights up for a user
// who is no administrator holds none.
Boolean ProcessHasRootPrivileges()
{
    return geteuid() == 0;
}

} // namespace

unsigned char CActionThread::sLprojFolderName[kLanguageSlots][32] = {};
void (*CActionThread::sDiskFullAlertHook)(ConstStr255Param, CBaseThread*) = nullptr;

CActionThread::CActionThread(const ActionSettingsStruct* settings) : mSettings(*settings), mLog(UReportFile::NewLog())
{
    mHeader.startDate = mStartDate;
    mNextReportWrite = mStartDate;
    GetIndString31(mSkipFolderName, kStringsID, kSkipFolderIndex);
    GetIndString31(mReportName, kStringsID, kReportNameIndex);
}

CActionThread::~CActionThread()
{
    if (mOwnsRestrictionList)
        delete mRestrictionList;
}

Boolean CActionThread::GetOriginDest(FSSpec* source, FSSpec* destination)
{
    // Waiting holds no work back: the main thread gets every turn, not one per 12 ticks
    // spent spinning here, which would stall its dialogs for as long as the wait lasts.
    while ((mSettings.destination.vRefNum == 0 || mWaitingForVolume) && ThreadRunning())
        Yield();
    // A run stopped while waiting for the next volume must not go on with the full one.
    if (mSettings.destination.vRefNum == 0 || mWaitingForVolume)
        return false;

    FSSpec target = mSettings.destination;
    if (mSettings.actionKind == ActionSettingsStruct::kClone && mSettings.folderName[0] != 0 && mPreview) {
        // A folder still to be made previews as an empty destination.
        UFile::MakeFileSpec(target.vRefNum, FolderID(target), mSettings.folderName, &target);
    } else if (mSettings.actionKind == ActionSettingsStruct::kClone && mSettings.folderName[0] != 0) {
        // Without its folder the clone would land in, and delete from, the folder around it.
        long folderID = 0;
        const SInt32 parentID = FolderID(target);
        if (UFile::CreateOrGetFolder(target.vRefNum, parentID, mSettings.folderName, &folderID, nullptr) != noErr ||
            folderID == 0 || UFile::MakeFileSpec(target.vRefNum, parentID, mSettings.folderName, &target) != noErr) {
            CancelThread();
            return false;
        }
    }
    if (source)
        *source = mSettings.source;
    if (destination)
        *destination = target;

    mSourceVRefNum = mSettings.source.vRefNum;
    mDestVRefNum = target.vRefNum;
    UpdateReportFile(target.vRefNum, FolderID(target));
    mDestKeepsInformation = !UFile::IsServer(mDestVRefNum) && !UFile::DoesVolumeIgnorePermissions(mDestVRefNum);
    mRepairPermissions = ProcessHasRootPrivileges() && mDestKeepsInformation;
    return true;
}

void CActionThread::ComputeTotals(const FSSpec& source)
{
    if (UFile::IsVolume(source.vRefNum, source.parID, source.name)) {
        unsigned long usedKB = 0;
        UFile::GetSizeInVolume(source.vRefNum, &usedKB, nullptr);
        mTotalKB = UInt32(usedKB);
        mTotalFiles = UInt32(UFile::GetNumFilesInVolume(source.vRefNum));
        return;
    }
    auto* scanner = new CScanFolder;
    scanner->StartScan(&source, 0, kCompSystem);
    while (!scanner->ThreadFinished()) {
        Yield();
        if (ThreadCancelled())
            scanner->CancelThread();
        mTotalFiles = scanner->mFileCount;
    }
    mTotalFiles = scanner->mFileCount;
    mTotalKB = scanner->mScannedKB;
    // The scanner leaves its run and the scheduler disposes of it.
    scanner->Resume();
}

void CActionThread::RunSelf()
{
    // The folders of the walk are held open while it lasts, checked once each.
    StCatalogPass pass;
    if (mPause)
        WaitTicks(kPauseTicks);
    FSSpec source{};
    FSSpec destination{};
    if (!GetOriginDest(&source, &destination))
        return;
    ComputeTotals(source);

    mDoneKB = 0;
    mLevel = 0;
    SetFolderName(source.name);
    mDestDirID[0] = FolderID(destination);
    mSourceDirID[0] = FolderID(source);

    while (ThreadRunning()) {
        CListStructs* list = mLevelList[mLevel].get();
        if (!list) {
            GetCurrentLevelList(mSourceVRefNum, mDestVRefNum, kCompSystem);
        } else if (list->GetCount() == 0) {
            mLevelList[mLevel].reset();
            if (mLevel == 0)
                break;
            FinishFolder();
        } else {
            CompFolderStruct first{};
            CompFolderStruct second{};
            Boolean paired = TakeNextItems(*list, &first, &second);
            const SInt16 srcVRefNum = mSourceVRefNum;
            const SInt32 srcDirID = mSourceDirID[mLevel];
            const SInt16 dstVRefNum = mDestVRefNum;
            const SInt32 dstDirID = mDestDirID[mLevel];
            CBaseFileThread* action = nullptr;
            SInt16 enter = 0;
            Boolean create = false;
            Boolean replaced = false;
            // A source file of several names: the first met is dealt with as any file,
            // the others go to the file it became.
            CLinkTable::Group* group =
                first.side == 0 && !IsFolderRecord(first) ? mLinks.Find(first.fileNumber, first.linkCount) : nullptr;
            const CompFolderStruct* namesake = paired ? &second : nullptr;
            if (group && group->placed) {
                if (!paired || !IsFolderRecord(second))
                    ++mFilesExamined;
                action = GetLinkAction(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, namesake, *group);
            } else if (!paired) {
                if (IsFolderRecord(first)) {
                    action = GetFolderAction(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, &enter);
                    create = enter != 0;
                } else if (first.side == 1) {
                    action = GetFileAction2(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first);
                } else {
                    ++mFilesExamined;
                    action = GetFileAction1(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first);
                }
            } else if (IsFolderRecord(first) && IsFolderRecord(second)) {
                enter = 1;
                action = UpdatePermissions(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, second);
            } else if (!IsFolderRecord(first) && !IsFolderRecord(second)) {
                ++mFilesExamined;
                // Another size is another content whatever the dates say: a copy cut
                // short by a power loss can carry its final times. A destination file
                // whose data another source file's names already hold is split off.
                const Boolean shared = second.linkCount > 1 && mLinks.Claimed(second.fileNumber);
                if (NotEqualDates(first.dirIDOrModDate, second.dirIDOrModDate) || first.sizeKB != second.sizeKB ||
                    shared)
                    action = GetFileAction(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, second);
                else
                    action = UpdatePermissions(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, second);
            } else if (!IsFolderRecord(first)) {
                action = GetFileAction(srcVRefNum, srcDirID, dstVRefNum, dstDirID, first, second);
            } else {
                // The folder takes the file's place in one step where it can, and
                // replaces it even when it stays empty.
                if (!mPreview && UFile::ReplaceFileWithFolder(dstVRefNum, dstDirID, second.name,
                                                              CBaseFileThread::kTemporaryFileName) != noErr)
                    CFileObject::Delete(dstVRefNum, dstDirID, second.name);
                Tell(CActionSink::Kind::kReplaced, first);
                enter = 1;
                create = true;
                replaced = true;
                paired = false;
            }

            if (action)
                DisplayFile(&first);
            if (action && !mPreview && !MakeRoomFor(action)) {
                delete action;
                action = nullptr;
            }
            // A destination file of several names kept for a source file of one: its
            // other names must not stay with it.
            if (!group && !action && first.side == 0 && namesake && !IsFolderRecord(first) &&
                !IsFolderRecord(*namesake) && namesake->linkCount > 1)
                mLinks.Claim(namesake->fileNumber);
            RunAction(action, first, group, namesake);
            if (group)
                mLinks.Met(first.fileNumber);
            mShownVolume = mDestVRefNum;
            if (enter)
                EnterFolder(&first, paired ? &second : nullptr, create, replaced);
        }
        YieldSelf(kYieldPeriod);
    }

    for (auto& levelList : mLevelList)
        levelList.reset();
    // Once per run, not per file: a flush of each copy costs many times the copy.
    if (!mPreview)
        FlushDestination();
    if (ThreadRunning()) {
        mDoneKB = mTotalKB;
        mPathText[0] = 0;
    } else if (ThreadCancelled()) {
        mHeader.cancelled = 1;
    }
    mHeader.finished = 1;
    while (mLog->GetCount() > 0 &&
           reinterpret_cast<const LogEntryStruct*>(mLog->GetNthStructPtr(mLog->GetCount()))->errorClass == 0)
        mLog->RemoveNthItem(mLog->GetCount());
    // The header's last counts, also for a preview, which writes no file.
    UpdateReportFile(mDestVRefNum, mDestDirID[0]);
    if (mPause)
        WaitTicks(kPauseTicks);
}

Boolean CActionThread::MakeRoomFor(CBaseFileThread* action)
{
    if (action->CheckVolumeSize(nullptr))
        return true;
    if (mSettings.cloneAction != ActionSettingsStruct::kSeriesBackup) {
        // The name is read only for the alert: every copy passes here.
        Str255 volumeName{};
        UFile::GetVolumeName(mDestVRefNum, volumeName);
        DisplayDiskFullAlert(volumeName, this);
        mDiskFull = true;
        return false;
    }
    FlushDestination();
    // The full volume is to be ejected: the run holds nothing open on it meanwhile.
    Catalog::Shared().ReleaseVolume(mDestVRefNum);
    mWaitingForVolume = true;
    FSSpec destination{};
    if (!GetOriginDest(nullptr, &destination)) {
        CancelThread();
        return false;
    }
    std::fill(std::begin(mDestDirID), std::end(mDestDirID), 0);
    mDestDirID[0] = FolderID(destination);
    mLinks.ForgetPlaces();
    // The records listed from the full volume name its folders: taken on the next
    // volume, their names and folder IDs would pair with, or delete, other items.
    for (SInt32 level = 0; level <= mLevel; ++level) {
        CListStructs* list = mLevelList[level].get();
        for (long i = list ? list->GetCount() : 0; i >= 1; --i) {
            if (reinterpret_cast<const CompFolderStruct*>(list->GetNthStructPtr(i))->side == 1)
                list->RemoveNthItem(i);
        }
    }
    long folder = mDestDirID[0];
    if (UFile::DuplicateFolderHierarchy(mSourceVRefNum, mSourceDirID[mLevel], mSourceDirID[0], mDestVRefNum, &folder,
                                        false, true) == noErr)
        mDestDirID[mLevel] = SInt32(folder);
    action->SetDestination(mDestVRefNum, mDestDirID[mLevel]);
    return true;
}

void CActionThread::RunAction(CBaseFileThread* action, const CompFolderStruct& first, CLinkTable::Group* group,
                              const CompFolderStruct* namesake)
{
    mActionKB = 0;
    const UInt32 doneBefore = mDoneKB;
    mCurrentAction = action;
    const auto* copy = mActionKind == kCopyAction ? static_cast<const CCopyFileThread*>(action) : nullptr;
    if (action) {
        DisplayFile(&first);
        if (mPreview)
            action->PreviewAction(this, &mActionKB, &mFilesHandled);
        else
            action->ExecuteAction(this, &mActionKB, &mFilesHandled);
        // A copy that cannot be given to root is not the copy asked for.
        if (mSetRootOwner && mActionKind == kCopyAction && !mPreview && action->mDone && action->mError == noErr) {
            if (const OSErr err = GiveToRoot(mDestVRefNum, action->GetDestinationDirID(), first.name, kRootFileAccess)) {
                action->mError = err;
                action->mErrorClass = CCopyFileThread::kWriteClass;
            }
        }
        const UInt32 kilobytes = UInt32((action->mDoneBytes + 1023) / 1024);
        mCopiedKB += kilobytes;
        mDoneKB = doneBefore + kilobytes;
        mActionKB = 0;
        const Boolean failed = action->mError != noErr && action->mError != CBaseFileThread::kCancelledErr;
        if (mActionKind == kDeleteAction) {
            mHeader.deletedFiles += action->mDeletedFiles;
            // A single file was counted as deleted when its deletion was decided.
            if (failed && !IsFolderRecord(first))
                --mHeader.deletedFiles;
        }
        const auto* link = dynamic_cast<const CLinkFileThread*>(action);
        if (link && link->mLinkRefused)
            ++mHeader.unlinkedFiles;
        if (action->mDone && action->mError == noErr) {
            CActionSink::Kind kind = mDecidedKind;
            if (link && link->mLinkRefused)
                kind = namesake ? CActionSink::Kind::kReplaced : CActionSink::Kind::kNew;
            else if (link)
                ++mHeader.linkedFiles;
            Tell(kind, first);
        }
        if (failed) {
            if (mActionKind == kDeleteAction)
                LogFailedDeletion(first, IsFolderRecord(first), static_cast<const CDeleteFolder&>(*action));
            else
                LogFailure(GetLongName(&first), false, action->mErrorClass);
        }
        // A copy that found the disk full half way is the full disk the room check
        // looks for: going on would only fail again on every item.
        if (action->mError == dskFulErr && mSettings.cloneAction != ActionSettingsStruct::kSeriesBackup &&
            ThreadRunning()) {
            Str255 volumeName{};
            UFile::GetVolumeName(mDestVRefNum, volumeName);
            DisplayDiskFullAlert(volumeName, this);
            mDiskFull = true;
        }
    }
    if (group)
        PlaceLinkGroup(*group, action ? copy : nullptr, namesake);
    delete action;
    mCurrentAction = nullptr;
    mDoneKB = doneBefore + (IsFolderRecord(first) ? 0 : first.sizeKB);
}

void CActionThread::PlaceLinkGroup(CLinkTable::Group& group, const CCopyFileThread* copy,
                                   const CompFolderStruct* namesake)
{
    if (copy) {
        // A name linked stays with its group; a copy, also one made where the link was
        // refused, holds the names that follow (a file may have only so many).
        const auto* link = dynamic_cast<const CLinkFileThread*>(copy);
        if (!copy->mDone || copy->mError != noErr || (link && !link->mLinkRefused))
            return;
        if (mPreview) {
            mLinks.Place(group, FSSpec{}, 0);
            return;
        }
        CInfoPBRec placed;
        if (UFile::GetFileInfos(copy->mPlaced.vRefNum, copy->mPlaced.parID, copy->mPlaced.name, &placed) == noErr)
            mLinks.Place(group, copy->mPlaced, placed.hFileInfo.ioFlFileNumber);
    } else if (!group.placed && namesake && !IsFolderRecord(*namesake)) {
        // The destination's file needed no copy: the other names go to it.
        FSSpec file{};
        if (UFile::MakeFileSpec(mDestVRefNum, namesake->parentID, namesake->name, &file) == noErr)
            mLinks.Place(group, file, namesake->fileNumber);
    }
}

void CActionThread::Tell(CActionSink::Kind kind, const CompFolderStruct& record)
{
    if (!mSink)
        return;
    std::string path;
    Str255 folder;
    // The first entry is the source's own name.
    for (long i = 2; i <= mPathList->GetCount(); ++i) {
        mPathList->GetNthStr255(i, folder);
        path.append(reinterpret_cast<const char*>(folder + 1), folder[0]).push_back('/');
    }
    const ConstStringPtr name = GetLongName(&record);
    path.append(reinterpret_cast<const char*>(name + 1), name[0]);
    if (IsFolderRecord(record))
        path.push_back('/');
    mSink->ActionDone(kind, path);
}

void CActionThread::EnterFolder(const CompFolderStruct* first, const CompFolderStruct* second, Boolean create,
                                Boolean replaced)
{
    SInt32 folderIDs[2] = {0, 0}; // by side
    for (const CompFolderStruct* record : {first, second}) {
        if (record && IsFolderRecord(*record))
            folderIDs[record->side] = SInt32(record->dirIDOrModDate);
    }
    if (create && folderIDs[1] == 0 && mPreview) {
        if (!replaced)
            Tell(CActionSink::Kind::kNew, *first);
    } else if (create && folderIDs[1] == 0) {
        // From the deepest level whose destination is known: a chain made again from the
        // root would set every folder above once more for each new one, at every depth.
        SInt32 known = mLevel;
        while (known > 0 && mDestDirID[known] == 0)
            --known;
        long folder = mDestDirID[known];
        const OSErr err = UFile::DuplicateFolderHierarchy(mSourceVRefNum, folderIDs[0], mSourceDirID[known],
                                                          mDestVRefNum, &folder, false, true);
        // Nothing below a folder that cannot be made can be copied: the folder is the
        // run's failure, and the walk goes on beside it.
        if (err != noErr) {
            LogFailure(GetLongName(first), true, kMakeItemClass);
            return;
        }
        folderIDs[1] = SInt32(folder);
        if (!replaced)
            Tell(CActionSink::Kind::kNew, *first);
    }
    AddToLog(GetLongName(first), true, 0);
    if (mLevel == 0 && CStr255::EqualPStrings(first->name, kUsersName))
        mInUsers = true;
    EnterLevel();
    SetFolderName(GetLongName(first));
    mSourceDirID[mLevel] = folderIDs[0];
    mDestDirID[mLevel] = folderIDs[1];
}

void CActionThread::LogFailure(ConstStr255Param name, Boolean isFolder, SInt16 errorClass)
{
    AddToLog(name, isFolder, errorClass);
    ++mHeader.errors;
}

void CActionThread::ItemNotListed(UInt8 side, ConstStr255Param name, OSErr)
{
    LogFailure(name, false, side == 0 ? SInt16(CCopyFileThread::kSourceClass) : SInt16(kDestinationItemClass));
}

void CActionThread::FlushDestination()
{
    const OSErr err = FlushVol(nullptr, mDestVRefNum);
    if (err == noErr)
        return;
    // Logged at the top, under the volume's name: no one item failed.
    Str255 volumeName{};
    UFile::GetVolumeName(mDestVRefNum, volumeName);
    AddToLog(volumeName, 0, false, CCopyFileThread::kWriteClass);
    ++mHeader.errors;
}

void CActionThread::FinishFolder()
{
    // A folder that could not be made has its destination ID at 0 and was logged then.
    OSErr err = noErr;
    if (!mPreview)
        err = UFile::CopyFolderInfo(mSourceVRefNum, mSourceDirID[mLevel], mDestVRefNum, mDestDirID[mLevel]);
    if (mSetRootOwner && mDestDirID[mLevel] != 0 && !mPreview) {
        FSSpec folder{};
        OSErr rootErr = UFile::GetParentID(mDestVRefNum, mDestDirID[mLevel], &folder);
        if (rootErr == noErr)
            rootErr = GiveToRoot(folder.vRefNum, folder.parID, folder.name, kRootFolderAccess);
        if (err == noErr)
            err = rootErr;
    }
    Str255 name{};
    mPathList->GetNthStr255(mPathList->GetCount(), name);
    SetFolderName(nullptr);
    --mLevel;
    if (mLevel == 0)
        mInUsers = false;
    // Beside the folder's own entry, at the level it lies in: its content may be whole.
    if (err != noErr)
        LogFailure(name, true, CCopyFileThread::kWriteClass);
}

OSErr CActionThread::GiveToRoot(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, long accessBits)
{
    long owner = 0;
    long group = 0;
    long access = 0;
    if (const OSErr err = UFile::GetOwner(vRefNum, dirID, name, &owner, &group, &access))
        return err;
    const long rights = (access & kRootAccessMask) | accessBits;
    OSErr err = UFile::SetOwner(vRefNum, dirID, name, 0, 0, rights);
    // A locked copy takes its owner between an unlock and the lock again.
    if (err == fLckdErr && UFile::SetLock(vRefNum, dirID, name, false) == noErr) {
        err = UFile::SetOwner(vRefNum, dirID, name, 0, 0, rights);
        if (const OSErr relocked = UFile::SetLock(vRefNum, dirID, name, true); err == noErr)
            err = relocked;
    }
    return err;
}

void CActionThread::GetCurrentLevelList(SInt16 srcVRefNum, SInt16 dstVRefNum, SInt16 excludeMask)
{
    mLevelList[mLevel].reset(
        GetOneLevelList(this, srcVRefNum, mSourceDirID[mLevel], dstVRefNum, mDestDirID[mLevel], excludeMask));
    CListStructs& list = *mLevelList[mLevel];
    Str255 userName{};
    const Boolean inUsers = mLevel == 1 && mInUsers && UFile::GetCurrentUser(userName) == noErr;
    for (long i = list.GetCount(); i >= 1; --i) {
        const auto* record = reinterpret_cast<const CompFolderStruct*>(list.GetNthStructPtr(i));
        // A destination inside the source is not a source folder: entering it would
        // make an empty copy of it inside itself.
        const Boolean destinationItself = IsFolderRecord(*record) && record->side == 0 &&
                                          srcVRefNum == dstVRefNum && SInt32(record->dirIDOrModDate) == mDestDirID[0];
        const Boolean leftOut = !IsFolderRecord(*record) &&
                                ((mLevel == 0 && CStr255::EqualPStrings(record->name, kNetworkName)) ||
                                 (inUsers && CStr255::EqualPStrings(record->name, userName)));
        // A source item merely named like the file system's own folder cannot take its place.
        const Boolean heldByFileSystem = mLevel == 0 && record->side == 0 && mDestDirID[0] == fsRtDirID &&
                                         !URootFolders::IsFileSystemFolder(*record) &&
                                         URootFolders::IsFileSystemFolderName(record->name);
        if (heldByFileSystem)
            LogFailure(GetLongName(record), IsFolderRecord(*record), kMakeItemClass);
        if (destinationItself || leftOut || heldByFileSystem || URootFolders::IsFileSystemFolder(*record))
            list.RemoveNthItem(i);
    }
    if (mRestrictionList && list.GetCount() > 0)
        FilterByRestrictionList(list);
}

void CActionThread::DisplayFile(const CompFolderStruct* record)
{
    const ConstStringPtr name = GetLongName(record);
    CStr255::CopyPString(name, mFileText, kFileTextNameLimit);
    CStr255::ConcatPStrings(mFileText, kSizeOpening);
    if (record->sizeKB >= kMegabyteDisplay) {
        CStr255::ConcatPStrings(mFileText, long(record->sizeKB / 1024));
        CStr255::AddCharToPString(mFileText, 'M');
    } else {
        CStr255::ConcatPStrings(mFileText, long(record->sizeKB));
        CStr255::AddCharToPString(mFileText, 'K');
    }
    CStr255::AddCharToPString(mFileText, ')');
}
