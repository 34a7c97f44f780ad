// The item rules of the action run: which items take part, and what becomes of each.

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/CActionThread.h"
#include "engine/CCopyFileThread.h"
#include "engine/CDeleteFolder.h"
#include "engine/CLinkFileThread.h"
#include "filesystem/UFile.h"
#include "platform/Resources.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStr255.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr ResIDT kLanguagesID = 140;
// Pascal strings: the first byte is the count of characters that follow.
constexpr unsigned char kSpotlightPrefix[] = "\x0A.Spotlight";
constexpr unsigned char kLanguageSuffix[] = "\x06.lproj";
constexpr unsigned char kDebugSuffix[] = "\x06_debug";
constexpr unsigned char kProfileSuffix[] = "\x08_profile";
// A string in list 140 that begins with this, or an empty one, ends the language list before all
// slots are read.
constexpr unsigned char kEndOfListPrefix[] = "\x04xxxx";
// A restriction entry: length, depth, the big-endian index of the next entry of the
// same depth (0: none before a shallower one; 0xFFFF: not filled in), the name.
constexpr UInt16 kNextUnknown = 0xFFFF;
// The name follows the length byte, the depth byte and the two bytes of the next-entry index.
constexpr long kRestrictionNameOffset = 4;

// True when the Pascal string holds exactly the C string's characters; a differing length fails
// before any byte is compared, e.g. "Shared" needs a[0] == 6.
Boolean Equal(ConstStr255Param a, const char* text)
{
    return a[0] == std::strlen(text) && std::memcmp(a + 1, text, a[0]) == 0;
}

// What an item that needs no copy may still lack: owner, mode, attributes (ACLs and
// capabilities among them) and Finder information; files also their lock.
constexpr FSCatalogInfoBitmap kAttributesInfo = kFSCatInfoPermissions | kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo;

// Owner, group, mode and a file's lock as the listing read them.
FSCatalogInfo ListedInfo(const CompFolderStruct& record)
{
    // Only permissions and node flags are filled and the rest stays zero, so comparisons that need
    // Finder information, attributes or sizes must first read the item, as UpdatePermissions does.
    FSCatalogInfo info{};
    info.permissions[0] = record.owner;
    info.permissions[1] = record.group;
    info.permissions[2] = record.mode;
    info.nodeFlags = UInt16(((record.flags & kCompFolder) ? kFSNodeIsDirectoryMask : 0) |
                            ((record.flags & kCompLocked) ? kFSNodeLockedMask : 0));
    return info;
}

// A changed source whose data may differ: another kind of item or device number, a
// link (its target is its data), another size or modification time, or a resource
// fork, whose content the records do not show.
Boolean OnlyACopyCarries(const FSCatalogInfo& source, const FSCatalogInfo& copy)
{
    // S_IFMT keeps only the type bits of the mode, so a regular file against a symbolic link
    // differs here even with equal sizes and times.
    const UInt32 kind = source.permissions[2] & S_IFMT;
    const timespec& a = source.exactModificationTime;
    const timespec& b = copy.exactModificationTime;
    // A link always counts, and so does a resource fork on either side, so a changed link or an
    // item with a fork is always copied anew by UpdatePermissions.
    return kind != (copy.permissions[2] & S_IFMT) || kind == S_IFLNK || source.permissions[3] != copy.permissions[3] ||
           source.dataLogicalSize != copy.dataLogicalSize || source.rsrcLogicalSize != 0 ||
           copy.rsrcLogicalSize != 0 || a.tv_sec != b.tv_sec || a.tv_nsec != b.tv_nsec;
}

// Takes its argument by value and returns it sorted by name, so attribute lists read in different
// orders compare equal when they hold the same entries.
std::vector<ExtendedAttribute> ByName(std::vector<ExtendedAttribute> attributes)
{
    std::sort(attributes.begin(), attributes.end(),
              [](const ExtendedAttribute& a, const ExtendedAttribute& b) { return a.name < b.name; });
    return attributes;
}

// The first three permission words are owner, group and mode; the lock bit counts only when `lock`
// carries kFSCatInfoNodeFlags, which UpdatePermissions passes for files alone.
Boolean AttributesDiffer(const FSCatalogInfo& wanted, const FSCatalogInfo& copy, FSCatalogInfoBitmap lock)
{
    return !std::equal(wanted.permissions, wanted.permissions + 3, copy.permissions) ||
           ((lock & kFSCatInfoNodeFlags) && ((wanted.nodeFlags ^ copy.nodeFlags) & kFSNodeLockedMask)) ||
           !std::equal(wanted.finderInfo, wanted.finderInfo + 16, copy.finderInfo) ||
           !std::equal(wanted.extFinderInfo, wanted.extFinderInfo + 16, copy.extFinderInfo) ||
           ByName(wanted.extendedAttributes) != ByName(copy.extendedAttributes);
}

} // namespace

// The tests run in order and the first that returns decides: at level 1 with mInUsers and
// userFolders set, a folder named Shared is kept even if it matches mSkipFolderName, as that test
// is never reached.
Boolean CActionThread::CheckFolder(CompFolderStruct& record)
{
    const ConstStringPtr name = record.name;
    if (mLevel == 0 && CStr255::StartWithPString(kSpotlightPrefix, name))
        return false;
    // At level 0 this block decides nothing, so top-level folders go on to the later tests.
    if (mInUsers && mSettings.userFolders != 0) {
        if (mLevel > 1)
            return false;
        if (mLevel == 1)
            return Equal(name, "Shared");
    }
    // A top-level folder with the settings' folder name drops out only when both ends are on one
    // volume; an empty folderName turns the test off.
    if (mLevel == 0 && mSettings.folderName[0] != 0 && mSourceVRefNum == mDestVRefNum &&
        CStr255::EqualPStrings(name, mSettings.folderName))
        return false;
    if (CStr255::EqualPStrings(name, mSkipFolderName))
        return false;
    if (mSkipDeveloperFiles && Equal(name, "Headers"))
        return false;
    // With the filter on, the folder's fate rests on CheckLanguageFolder alone, which keeps every
    // folder whose name does not end in .lproj.
    if (mLanguageFilter)
        return CheckLanguageFolder(name);
    return true;
}

Boolean CActionThread::CheckFile(CompFolderStruct& record)
{
    const ConstStringPtr name = record.name;
    // The name Headers excludes a file only when it is an alias; the _debug and _profile suffixes
    // exclude any file.
    if (mSkipDeveloperFiles && (((record.flags & kCompAlias) && Equal(name, "Headers")) ||
                                CStr255::EndWithPString(kDebugSuffix, name) ||
                                CStr255::EndWithPString(kProfileSuffix, name)))
        return false;
    // In that mode only files named .localized at levels 0 to 2 pass, and the report-name test
    // below is not reached.
    if (mInUsers && mSettings.userFolders != 0)
        return mLevel <= 2 && Equal(name, ".localized");
    // Otherwise every file passes except one named like the report file.
    return !CStr255::EqualPStrings(name, mReportName);
}

Boolean CActionThread::CheckLanguageFolder(ConstStr255Param name)
{
    if (!CStr255::EndWithPString(kLanguageSuffix, name))
        return true;
    // The table is filled on first use, an empty first slot meaning not yet loaded; names are cut
    // to 31 characters for the 32-byte slots, and the slot after the last name is zeroed as the
    // end mark.
    if (sLprojFolderName[0][0] == 0) {
        for (int slot = 0; slot < kLanguageSlots; ++slot) {
            Str255 text;
            GetIndString(text, kLanguagesID, SInt16(slot + 1));
            if (text[0] == 0 || CStr255::StartWithPString(kEndOfListPrefix, text)) {
                sLprojFolderName[slot][0] = 0;
                break;
            }
            CStr255::CopyPString(text, sLprojFolderName[slot], 31);
        }
    }
    // Stops at the first empty slot or after all eight; a .lproj folder not named in the list is
    // left out.
    for (int slot = 0; slot < kLanguageSlots && sLprojFolderName[slot][0] != 0; ++slot) {
        if (CStr255::EqualPStrings(name, sLprojFolderName[slot]))
            return true;
    }
    return false;
}

// A destination folder (side 1) is deleted unless kept at the destination root; of source folders,
// only a top-level Volumes is not entered: it is made empty at the destination (not in a preview),
// so its content is never walked.
CBaseFileThread* CActionThread::GetFolderAction(SInt16, SInt32 srcDirID, SInt16 dstVRefNum,
                                                SInt32 dstDirID, CompFolderStruct& record, SInt16* enter)
{
    *enter = 0;
    if (record.side == 1) {
        // With keepDestinationRoot every folder at the destination root stays; with user folders,
        // the root's Users folder stays.
        const Boolean keptAtRoot = dstDirID == fsRtDirID && (mSettings.keepDestinationRoot ||
                                                             (mSettings.userFolders != 0 && Equal(record.name, "Users")));
        return keptAtRoot ? nullptr : DoDeleteItem(dstVRefNum, dstDirID, record.name, true);
    }
    if (srcDirID == fsRtDirID && Equal(record.name, "Volumes")) {
        SInt32 createdID = 0;
        if (!mPreview)
            DirCreate(dstVRefNum, dstDirID, record.name, &createdID);
        return nullptr;
    }
    *enter = 1;
    return nullptr;
}

CBaseFileThread* CActionThread::GetFileAction(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                              CompFolderStruct& source, CompFolderStruct&)
{
    // Always a copy over the destination's item, counted as replaced; the destination record is
    // not consulted here.
    auto* action = new CCopyFileThread(srcVRefNum, srcDirID, source.name, dstVRefNum, dstDirID, source.sizeKB);
    mActionKind = kCopyAction;
    mDecidedKind = CActionSink::Kind::kReplaced;
    ++mFilesHandled;
    ++mHeader.replacedFiles;
    return action;
}

// mDestDirID holds one folder ID per level, 0 until made; a preview gets that 0 as is. Otherwise
// the source's chain below mSourceDirID[0] is duplicated under mDestDirID[0], and a result of 0,
// or the root itself below level 0, is a failure.
Boolean CActionThread::DestinationFolder(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, long* folder)
{
    *folder = mDestDirID[mLevel];
    if (*folder != 0 || mPreview)
        return true;
    *folder = mDestDirID[0];
    if (UFile::DuplicateFolderHierarchy(srcVRefNum, srcDirID, mSourceDirID[0], dstVRefNum, folder, false, true) !=
            noErr ||
        *folder == 0 || (mLevel > 0 && *folder == mDestDirID[0]))
        return false;
    mDestDirID[mLevel] = SInt32(*folder);
    return true;
}

CBaseFileThread* CActionThread::GetFileAction1(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32,
                                               CompFolderStruct& source)
{
    // When the level's folder cannot be had, no action is made and nothing is counted.
    long folder = 0;
    if (!DestinationFolder(srcVRefNum, srcDirID, dstVRefNum, &folder))
        return nullptr;
    auto* action = new CCopyFileThread(srcVRefNum, srcDirID, source.name, dstVRefNum, SInt32(folder), source.sizeKB);
    mActionKind = kCopyAction;
    mDecidedKind = CActionSink::Kind::kNew;
    ++mFilesHandled;
    ++mHeader.newFiles;
    return action;
}

CBaseFileThread* CActionThread::GetLinkAction(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                              CompFolderStruct& source, const CompFolderStruct* destination,
                                              const CLinkTable::Group& group)
{
    // Nothing to do when the destination's file of this name already is the group's file, matched
    // by file number; a folder of that name never matches.
    if (destination && !(destination->flags & kCompFolder) && group.destinationFile != 0 &&
        destination->fileNumber == group.destinationFile)
        return nullptr;
    // With a namesake the link goes into the current destination folder; without one, the level's
    // folder may first have to be made.
    long folder = dstDirID;
    if (!destination && !DestinationFolder(srcVRefNum, srcDirID, dstVRefNum, &folder))
        return nullptr;
    auto* action = new CLinkFileThread(srcVRefNum, srcDirID, source.name, dstVRefNum, SInt32(folder), source.sizeKB,
                                       group.destination);
    mActionKind = kCopyAction;
    mDecidedKind = CActionSink::Kind::kLinked;
    ++mFilesHandled;
    // Counted as replaced when it takes a namesake's place, as new otherwise.
    ++(destination ? mHeader.replacedFiles : mHeader.newFiles);
    return action;
}

CBaseFileThread* CActionThread::GetFileAction2(SInt16, SInt32, SInt16 dstVRefNum, SInt32 dstDirID,
                                               CompFolderStruct& destination)
{
    // Files at the destination root stay when keepDestinationRoot is set.
    if (mSettings.keepDestinationRoot && dstDirID == fsRtDirID)
        return nullptr;
    return DoDeleteItem(dstVRefNum, dstDirID, destination.name, false);
}

CBaseFileThread* CActionThread::DoDeleteItem(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean isFolder)
{
    // What an interrupted run left under the temporary name is never the user's item.
    const ConstStringPtr temporary = CBaseFileThread::kTemporaryFileName;
    // With noDeletions only an item named exactly like the temporary file is deleted; the
    // comparison covers the length byte, so a longer name with the same start does not match.
    if (mSettings.noDeletions && std::memcmp(name, temporary, temporary[0] + 1u) != 0)
        return nullptr;
    auto* action = new CDeleteFolder(vRefNum, dirID, name);
    mActionKind = kDeleteAction;
    mDecidedKind = CActionSink::Kind::kDeleted;
    // Only files count in deletedFiles; a folder's deletion is not counted here.
    if (!isFolder)
        ++mHeader.deletedFiles;
    return action;
}

CBaseFileThread* CActionThread::UpdatePermissions(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum,
                                                  SInt32 dstDirID, CompFolderStruct& source,
                                                  CompFolderStruct& destination)
{
    if (!mDestKeepsInformation)
        return nullptr;
    // Each failure is logged under the source's name as a file and counted, and yields no action.
    const auto failed = [&](SInt16 errorClass) -> CBaseFileThread* {
        LogFailure(GetLongName(&source), false, errorClass);
        return nullptr;
    };
    // The listed records tell what every unchanged pair needs: no item is read again.
    FSCatalogInfo from = ListedInfo(source);
    FSCatalogInfo to = ListedInfo(destination);
    // A source whose status changed after the copy's may differ in anything the copy
    // carried; otherwise only owner, group, mode and a file's lock are checked. Everything
    // written onto a copy moves its status change time, so a source changed since is
    // later; the lock comes last of a copy, so a copy cut short before it has the
    // source's times.
    const Boolean changed = source.statusChanged > destination.statusChanged;
    FSCatalogInfo wanted = WantedPermissions(from, to);
    const Boolean lockDiffers =
        !(from.nodeFlags & kFSNodeIsDirectoryMask) && ((from.nodeFlags ^ to.nodeFlags) & kFSNodeLockedMask);
    // The quick exit uses only the listed values: e.g. statusChanged 100 at the source and 120 at
    // the copy, equal lock and the same owner, group and mode 0644, give no action and no read.
    if (!changed && !lockDiffers && std::equal(wanted.permissions, wanted.permissions + 3, to.permissions))
        return nullptr;
    constexpr FSCatalogInfoBitmap kCompared = kAttributesInfo | kFSCatInfoRsrcSizes;
    // Both ends are read for permissions, Finder information and fork sizes; a failed source read
    // is logged as kSourceClass, a failed destination read as kWriteClass.
    if (UFile::GetMacOSXInfos(srcVRefNum, srcDirID, source.name, &from, nullptr, kCompared) != noErr)
        return failed(CCopyFileThread::kSourceClass);
    if (UFile::GetMacOSXInfos(dstVRefNum, dstDirID, destination.name, &to, nullptr, kCompared) != noErr)
        return failed(CCopyFileThread::kWriteClass);
    const Boolean folder = (from.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    // A changed file whose data may differ is copied again whole through GetFileAction, counted as
    // replaced; folders never take this path.
    if (changed && !folder && OnlyACopyCarries(from, to))
        return GetFileAction(srcVRefNum, srcDirID, dstVRefNum, dstDirID, source, destination);

    // Computed again because the fresh reads may bring owner, group and mode other than the listed
    // ones.
    wanted = WantedPermissions(from, to);
    // A folder's lock would keep its content from being updated; files take theirs last.
    const FSCatalogInfoBitmap lock = folder ? kFSCatInfoNone : FSCatalogInfoBitmap(kFSCatInfoNodeFlags);
    if (!AttributesDiffer(wanted, to, lock))
        return nullptr;
    // A preview tells the metadata action it would take and writes nothing.
    if (mPreview) {
        Tell(CActionSink::Kind::kMetadata, source);
        return nullptr;
    }
    OSErr err = noErr;
    // A locked copy is unlocked first; for a file the lock bit in wanted is then written with the
    // rest, while a folder, written without kFSCatInfoNodeFlags, is left unlocked.
    if (to.nodeFlags & kFSNodeLockedMask)
        err = UFile::SetLock(dstVRefNum, dstDirID, destination.name, false);
    if (err == noErr)
        err = UFile::SetMacOSXInfos(dstVRefNum, dstDirID, destination.name, &wanted, nullptr, kAttributesInfo | lock);
    if (err != noErr)
        return failed(CCopyFileThread::kWriteClass);
    Tell(CActionSink::Kind::kMetadata, source);
    return nullptr;
}

FSCatalogInfo CActionThread::WantedPermissions(const FSCatalogInfo& source, const FSCatalogInfo& copy) const
{
    // Starts from all the source's information and adjusts only owner, group and mode: e.g. source
    // 0:80 mode 04755 over a copy 501:20 without mRepairPermissions gives 501:20 mode 0755.
    FSCatalogInfo wanted = source;
    // Without root the copy keeps its owner, and set-uid and set-gid go only with the
    // source's owner, as a first copy has them.
    if (!mRepairPermissions) {
        wanted.permissions[0] = copy.permissions[0];
        wanted.permissions[1] = copy.permissions[1];
        if (copy.permissions[0] != source.permissions[0] || copy.permissions[1] != source.permissions[1])
            wanted.permissions[2] &= ~UInt32(S_ISUID | S_ISGID);
    }
    return wanted;
}

void CActionThread::FilterByRestrictionList(CListStructs& list)
{
    // The entries at the current depth under the current path.
    std::vector<std::vector<UInt8>> collected;
    // depth counts the path names matched so far below the walk's top; expected is the name sought
    // at that depth, read from mPathList from its second item on.
    SInt32 depth = 0;
    Str255 expected{};
    mPathList->GetNthStr255(2, expected);
    const long count = mRestrictionList->GetCount();
    for (long i = 1; i <= count;) {
        const auto* entry = reinterpret_cast<const UInt8*>(mRestrictionList->GetNthStructPtr(i));
        const ConstStringPtr name = entry + kRestrictionNameOffset;
        // A shallower entry ends the subtree of the matched path, so nothing after it can apply.
        if (entry[1] < depth)
            break;
        // Deeper entries under an unmatched name are stepped over one at a time.
        if (entry[1] > depth) {
            ++i;
        } else if (depth == mLevel) {
            collected.emplace_back(name, name + name[0] + 1);
            ++i;
        } else if (CStr255::EqualPStrings(name, expected)) {
            ++depth;
            mPathList->GetNthStr255(depth + 2, expected);
            ++i;
        } else {
            // A name at this depth that is off the path jumps to its next sibling; 0 means none
            // comes before a shallower entry.
            const UInt16 next = GetBigEndian16(entry + 2);
            if (next == 0)
                break;
            // Only a forward link is followed: a list that points back would never end.
            i = next == kNextUnknown || next <= i ? i + 1 : long(next);
        }
    }
    // When no restriction names this level, the list is left as it is and every item is kept.
    if (collected.empty())
        return;
    for (long i = 1; i <= list.GetCount();) {
        const auto* record = reinterpret_cast<const CompFolderStruct*>(list.GetNthStructPtr(i));
        Boolean keep = false;
        if (!collected.empty()) {
            const auto match = std::find_if(collected.begin(), collected.end(), [&](const std::vector<UInt8>& name) {
                return CStr255::EqualPStrings(name.data(), record->name);
            });
            // Destination items and .DS_Store stay, and .localized when mAllowLocalized; any other
            // item must match a collected name.
            keep = record->side == 1 || Equal(record->name, ".DS_Store") ||
                   (mAllowLocalized && Equal(record->name, ".localized"));
            if (!keep && match != collected.end()) {
                // Each collected name is used up by its first match, so a second record of that
                // name is removed.
                collected.erase(match);
                keep = true;
            }
        }
        if (keep)
            ++i;
        else
            list.RemoveNthItem(i);
    }
}
