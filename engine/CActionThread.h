#pragma once
// The action run of a clone, a restore, a tools run or a disc's copy: finds the two
// ends, walks both hierarchies one level at a time, decides for every item what to
// do, executes copies and deletions one at a time, repairs owners and rights of
// unchanged items, and keeps a log and a report file at the destination.
//
// A source file with several names (hard links) becomes one file with the same names
// at the destination: its first name met is copied, the others are linked to it.
//
// A preview (mPreview) walks, pairs and decides exactly as the run, and tells its
// sink every action it would take, with the same counts, while it changes nothing at
// the destination.
//
// Created suspended on a settings record; the owner sets the flags and the header's
// title, then resumes it. Seeing ThreadFinished(), the owner reads mHeader, mLog and
// mDiskFull (it may take mLog), then resumes it once so that it ends.

#include <memory>
#include <string>

#include "engine/ActionSettingsStruct.h"
#include "engine/CActionSink.h"
#include "engine/CBaseActionThread.h"
#include "engine/CLinkTable.h"
#include "engine/UReportFile.h"

class CCopyFileThread;
class CDeleteFolder;
class CListStructs;

class CActionThread : public CBaseActionThread {
public:
    enum : SInt16 { kCopyAction = 1, kDeleteAction = 4 };
    // The error classes of the walk's own failures; those of a copy are CCopyFileThread's.
    enum : SInt16 {
        kMakeItemClass = 7,        // a folder, or an item in a place held by another, could not be made
        kDestinationItemClass = 8, // an item at the destination could not be read
    };
    static constexpr int kLanguageSlots = 8;

    explicit CActionThread(const ActionSettingsStruct* settings);
    ~CActionThread() override;

    void RunSelf() override;

    // Waits for the destination and resolves both ends; either pointer may be null.
    // False when the run ended while waiting.
    Boolean GetOriginDest(FSSpec* source, FSSpec* destination);
    void GetCurrentLevelList(SInt16 srcVRefNum, SInt16 dstVRefNum, SInt16 excludeMask);
    void DisplayFile(const CompFolderStruct* record);

    // Listing hooks: which items take part at all, on both sides.
    Boolean CheckFolder(CompFolderStruct& record) override;
    Boolean CheckFile(CompFolderStruct& record) override;
    static Boolean CheckLanguageFolder(ConstStr255Param name);
    void ItemNotListed(UInt8 side, ConstStr255Param name, OSErr err) override;

    // The decisions; each action object returned is the caller's. `enter` is 1 when
    // the walk must enter the folder.
    CBaseFileThread* GetFolderAction(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                     CompFolderStruct& record, SInt16* enter);
    CBaseFileThread* GetFileAction(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                   CompFolderStruct& source, CompFolderStruct& destination);
    CBaseFileThread* GetFileAction1(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                    CompFolderStruct& source);
    CBaseFileThread* GetFileAction2(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                    CompFolderStruct& destination);
    CBaseFileThread* DoDeleteItem(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean isFolder);
    // A later name of a source file whose first name is in place at the destination: a
    // link to it, or nothing when the destination's namesake already is that file.
    CBaseFileThread* GetLinkAction(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                   CompFolderStruct& source, const CompFolderStruct* destination,
                                   const CLinkTable::Group& group);
    // Brings a destination item that needs no copy in line with the source, where the
    // destination keeps such information (mDestKeepsInformation): owner and group (with
    // root) and mode on every run; when the source's status changed after the copy's,
    // also its extended attributes, ACLs, capabilities, Finder information and a file's
    // lock, written without copying the data. A changed source whose data may differ
    // (kind, size, time, a link's target) gets its copy, returned as the action.
    // Failures are the run's errors.
    CBaseFileThread* UpdatePermissions(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                       CompFolderStruct& source, CompFolderStruct& destination);

    // The log and the report file (only with mWriteReport).
    void AddToLog(ConstStr255Param name, Boolean isFolder, SInt16 errorClass);
    void AddToLog(ConstStr255Param name, SInt32 level, Boolean isFolder, SInt16 errorClass);
    // The item whose deletion failed, then every item that stayed inside it; counted.
    void LogFailedDeletion(const CompFolderStruct& record, Boolean isFolder, const CDeleteFolder& deletion);
    // A failed item: logged with its class and counted in the header.
    void LogFailure(ConstStr255Param name, Boolean isFolder, SInt16 errorClass);
    void UpdateReportFile(SInt16 vRefNum, SInt32 dirID);

    // A full destination: the application's alert when installed, and the thread is
    // cancelled either way, as the alert ends it.
    static void DisplayDiskFullAlert(ConstStr255Param volumeName, CBaseThread* thread);
    // Installed by the application; shows the alert about `volumeName` until the user
    // dismisses it or it times out.
    static void (*sDiskFullAlertHook)(ConstStr255Param volumeName, CBaseThread* thread);

    // The language folders copied with mLanguageFilter, filled once from string list 140.
    static unsigned char sLprojFolderName[kLanguageSlots][32];

    ActionSettingsStruct mSettings;
    ReportHeaderStruct mHeader;
    UInt32 mNextReportWrite = 0;
    // Optional tree of names that limits what is copied; owned with mOwnsRestrictionList.
    CListStructs* mRestrictionList = nullptr;
    std::unique_ptr<CListStructs> mLog;
    Str31 mSkipFolderName{};
    Str31 mReportName{};
    Boolean mOwnsRestrictionList = false;
    Boolean mSetRootOwner = false;
    Boolean mWaitingForVolume = false;
    Boolean mDiskFull = false;
    Boolean mSkipDeveloperFiles = false;
    Boolean mLanguageFilter = false;
    Boolean mWriteReport = false;
    Boolean mRepairPermissions = false;
    // A local destination that keeps owners: it takes what UpdatePermissions brings, and
    // its status change times come from this machine's clock (FAT's follow the
    // modification time, a server's its own clock).
    Boolean mDestKeepsInformation = false;
    Boolean mAllowLocalized = false;
    Boolean mInUsers = false;
    Boolean mPause = false;
    // Decide, tell the sink and count, but change nothing at the destination (no
    // report file either: mWriteReport stays false).
    Boolean mPreview = false;
    // Told every action done (previewed: decided); not owned, may be null.
    CActionSink* mSink = nullptr;

private:
    void ComputeTotals(const FSSpec& source);
    void FilterByRestrictionList(CListStructs& list);
    // Executes (previewed: previews) one action of the walk with its accounting and
    // logging, and tells the sink what it did; takes it. `group` is the link group of
    // a source file, `namesake` the destination's item of its name.
    void RunAction(CBaseFileThread* action, const CompFolderStruct& first, CLinkTable::Group* group,
                   const CompFolderStruct* namesake);
    // The folder at the destination that the current level's new files go into, made
    // with the folders above it when missing (not in a preview, where it may be 0).
    Boolean DestinationFolder(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, long* folder);
    // The file that a link group's later names go to, once its first name was dealt with.
    void PlaceLinkGroup(CLinkTable::Group& group, const CCopyFileThread* copy, const CompFolderStruct* namesake);
    void Tell(CActionSink::Kind kind, const CompFolderStruct& record);
    // The room check before an action; false when the run cannot go on with it.
    Boolean MakeRoomFor(CBaseFileThread* action);
    // Puts what the run wrote on the destination volume's disk; a failure is the run's.
    void FlushDestination();
    // Gives the finished folder the source's information; a failure is the run's, logged
    // under the folder.
    void FinishFolder();
    // The source's owner, group and mode as the destination can take them.
    FSCatalogInfo WantedPermissions(const FSCatalogInfo& source, const FSCatalogInfo& copy) const;
    // `create`: the destination folder is made when missing; `replaced`: it took the
    // place of a file, which the sink was told.
    void EnterFolder(const CompFolderStruct* first, const CompFolderStruct* second, Boolean create, Boolean replaced);
    static OSErr GiveToRoot(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, long accessBits);

    CLinkTable mLinks;
    // What the action made last is, for the sink.
    CActionSink::Kind mDecidedKind = CActionSink::Kind::kNew;
};
