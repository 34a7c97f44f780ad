// UFile: naming, FSSpecs and catalog information.

#include "filesystem/UFile.h"

#include "filesystem/CFileObject.h"
#include "filesystem/CFolderAccess.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/MacNames.h"
#include "platform/MacRoman.h"
#include "platform/TextEncodings.h"
#include "toolkit/CStr255.h"

namespace UFile {

namespace {


// Reports whether every byte of the name is 7-bit ASCII. Callers use it to decide whether a failed
// lookup is final: an ASCII name that is not found is never retried by scanning the folder, while
// any other name may be.
Boolean IsASCII(ConstStr255Param name)
{
    return CStr255::IsASCII7BitsString(name);
}

// Only a name with a "#" in an item's folder can stand for a longer one; any other is
// its own long name.
Boolean MayBeShortForm(short vol, long dir, ConstStr255Param name)
{
    // Returns false whenever vol or dir is 0, so a "#" name at the default location is taken as
    // its own long name. For example, "Report#1A2" in (vol -1, dir 20) may be a short form, but
    // the same name with dir 0 is not.
    return vol != 0 && dir != 0 && CStr255::IsInPString('#', name) != 0;
}

// `longName` is left as it is when the name has no long form.
OSErr LongNameFromUnicode(const HFSUniStr255& unicode, StringPtr longName)
{
    // The zeroed buffer holds the conversion, and `longName` is only overwritten when the
    // conversion succeeds, so on any error the caller's copy of the name survives.
    Str255 converted{};
    const OSErr err = ConvertUnicodeToStr255(&unicode, converted);
    if (!err)
        CStr255::CopyPString(converted, longName);
    return err;
}

// Turns the Unicode catalog name into its on-disk bytes through MacNames. It fails with bdNamErr
// when that mapping fails or yields more than 255 bytes, which a Pascal length byte cannot hold.
OSErr DiskNameFromUnicode(const HFSUniStr255& unicode, StringPtr diskName)
{
    const auto bytes =
        MacNames::DiskFromUnicode(std::u16string_view(reinterpret_cast<const char16_t*>(unicode.unicode), unicode.length));
    if (!bytes || bytes->size() > 255)
        return bdNamErr;
    MacNames::ToPascal(*bytes, diskName);
    return noErr;
}

// The classic record of entry `index` of folder (vol, dir); its catalog name in `name`.
OSErr IndexedInfo(short vol, long dir, long index, CInfoPBRec* pb, StringPtr name)
{
    // The record is cleared so that no field left over from the caller leaks into the call. A
    // positive `index` walks the entries 1, 2, and so on. GetParentID passes -1 to get the record
    // of folder `dir` itself, with that folder's name written to `name`.
    std::memset(pb, 0, sizeof *pb);
    pb->hFileInfo.ioVRefNum = vol;
    pb->hFileInfo.ioDirID = SInt32(dir);
    pb->hFileInfo.ioFDirIndex = SInt32(index);
    pb->hFileInfo.ioNamePtr = name;
    return PBGetCatInfoSync(pb);
}

// Builds a converter for `encoding`, converts, and disposes of it. The converter is disposed of
// only when it was created. The source length goes in bytes, so a 5-character name passes 10. The
// returned status may be kTECUsedFallbacksStatus, which ConvertUnicodeToStr255 reads as a cue to
// try another encoding.
OSErr ConvertWith(TextEncoding encoding, const HFSUniStr255* unicode, StringPtr out)
{
    UnicodeToTextInfo info = nullptr;
    OSErr err = OSErr(CreateUnicodeToTextInfoByEncoding(CreateTextEncoding(encoding, kTextEncodingDefaultVariant,
                                                                                  kTextEncodingDefaultFormat),
                                                               &info));
    if (!err) {
        err = OSErr(ConvertFromUnicodeToPString(info, unicode->length * sizeof(UniChar), unicode->unicode, out));
        DisposeUnicodeToTextInfo(&info);
    }
    return err;
}

// The capacity passed is the byte size of `out->unicode`, and the length comes back in bytes. It
// is halved into UniChars, so 10 bytes set `out->length` to 5. The length is stored even when the
// status reports fallbacks.
OSErr ConvertFrom(TextEncoding encoding, ConstStr255Param text, HFSUniStr255* out)
{
    TextToUnicodeInfo info = nullptr;
    OSErr err = OSErr(CreateTextToUnicodeInfoByEncoding(CreateTextEncoding(encoding, kTextEncodingDefaultVariant,
                                                                                  kTextEncodingDefaultFormat),
                                                               &info));
    if (!err) {
        ByteCount length = 0;
        err = OSErr(ConvertFromPStringToUnicode(info, text, sizeof out->unicode, &length, out->unicode));
        out->length = UInt16(length / sizeof(UniChar));
        DisposeTextToUnicodeInfo(&info);
    }
    return err;
}

// Owner calls take catalog names: a longer name is first resolved to its short form.
void ShortNameFor(short vol, long dir, ConstStr255Param name, Str255 out)
{
    // `out` starts as the given name, so it stays that way when the name is under 32 bytes or
    // cannot be resolved. Only names of 32 or more bytes are looked up for their catalog form.
    CStr255::CopyPString(name, out);
    FSSpec spec{};
    if (name && name[0] >= 32 && MakeFileSpec(vol, dir, name, &spec) == noErr)
        CStr255::CopyPString(spec.name, out);
}

// The FSSpec a call passes on to the platform, which looks the item up itself: a
// short ASCII name is its own catalog name, so only other names are resolved first.
OSErr SpecFor(short vol, long dir, ConstStr255Param name, FSSpec* out)
{
    // Goes through MakeFileSpec for the default location (0, 0), a null or empty name, a name of
    // 32 or more bytes, or a non-ASCII name. Otherwise a 1 to 31 byte ASCII name is copied in
    // unchecked and noErr is returned, so a missing item shows up only when the platform call uses
    // the spec.
    if ((vol == 0 && dir == 0) || !name || name[0] == 0 || name[0] >= 32 || !IsASCII(name))
        return MakeFileSpec(vol, dir, name, out);
    out->vRefNum = vol;
    out->parID = SInt32(dir);
    CStr255::CopyPString(name, out->name);
    return noErr;
}

// Only the pointer to `name` is stored, so the caller's buffer must outlive the access call that
// uses the record.
AccessParam AccessFor(short vol, long dir, StringPtr name)
{
    AccessParam param{};
    param.ioVRefNum = vol;
    param.ioDirID = SInt32(dir);
    param.ioNamePtr = name;
    return param;
}

// `kind` selects what is mapped: GetOwnerName passes 1 and GetGroupName passes 2. The resulting
// name is written to `out`.
OSErr MapID(short vol, SInt16 kind, long id, StringPtr out)
{
    HParamBlockRec pb{};
    pb.objParam.ioVRefNum = vol;
    pb.objParam.ioObjType = kind;
    pb.objParam.ioObjNamePtr = out;
    pb.objParam.ioObjID = SInt32(id);
    return PBHMapIDSync(&pb);
}

} // namespace

// Holds kOwnerNotRead until the first GetThisApplicationOwner call, then either the owner ID or
// kOwnerUnreadable. Once set, it is never read from disk again.
long sThisApplicationOwner = kOwnerNotRead;
// Set only on the same successful read as the owner, so it is meaningful only once the owner has
// been read, and stays false when that read fails.
Boolean sThisApplicationSetuidBit = false;

// (0, 0) stands for the folder holding this application's package. Names of 32 or more bytes are
// resolved through their Unicode form. Shorter ones go to FSMakeFSSpec, and a non-ASCII one that
// fails there is then found by scanning the folder.
OSErr MakeFileSpec(short vol, long dir, ConstStr255Param name, FSSpec* out)
{
    if (vol == 0 && dir == 0) {
        FSSpec package{};
        if (const OSErr err = GetThisAppPackageFSSpec(&package))
            return err;
        vol = package.vRefNum;
        dir = package.parID;
    }
    if (name && name[0] >= 32) {
        HFSUniStr255 unicode{};
        OSErr err = ConvertStr255ToUnicode(name, &unicode);
        if (!err)
            err = MakeFileSpecFromUnicode(vol, dir, &unicode, out);
        // The Unicode lookup is exact; a long name in Mac Japanese, which does not read
        // as Mac Roman, is the catalog's to resolve by the text it was made from.
        if (err && !IsASCII(name))
            err = FSMakeFSSpec(vol, SInt32(dir), name, out);
        return err;
    }
    // Before the scan, `out` is filled with the wanted folder and name, because ScanFSSpecToFSRef
    // reads the name from it and then writes the matching entry's spec back into the same record.
    OSErr err = FSMakeFSSpec(vol, SInt32(dir), name, out);
    if (err && name && !IsASCII(name)) {
        out->vRefNum = vol;
        out->parID = SInt32(dir);
        CStr255::CopyPString(name, out->name);
        FSRef ref;
        err = ScanFSSpecToFSRef(out, &ref, out);
    }
    return err;
}

// GetParentID gives the FSSpec of folder `dir` itself. That spec becomes an FSRef, and the child
// is then looked up by its exact Unicode name. The first error stops the chain, and `out` is left
// untouched on failure.
OSErr MakeFileSpecFromUnicode(short vol, long dir, const HFSUniStr255* name, FSSpec* out)
{
    FSSpec folder{};
    FSRef folderRef;
    FSRef ref;
    OSErr err = GetParentID(vol, dir, &folder);
    if (!err)
        err = FSpMakeFSRef(&folder, &folderRef);
    if (!err)
        err = FSMakeFSRefUnicode(&folderRef, name->length, name->unicode, kTextEncodingUnknown, &ref);
    if (!err)
        err = ConvertFSRefToFSSpec(&ref, out);
    return err;
}

// The name is copied to `longName` first, so plain names and failed lookups both return it
// unchanged. The copy into `spec.name` is capped at 63 bytes, the size of the FSSpec name field.
OSErr GetFileLongName(short vol, long dir, ConstStr255Param name, StringPtr longName)
{
    CStr255::CopyPString(name, longName);
    if (!MayBeShortForm(vol, dir, name))
        return noErr;
    FSSpec spec{};
    HFSUniStr255 unicode{};
    spec.vRefNum = vol;
    spec.parID = SInt32(dir);
    CStr255::CopyPString(name, spec.name, 63);
    const OSErr err = GetMacOSXInfos(&spec, nullptr, &unicode, kFSCatInfoNone);
    return err ? err : LongNameFromUnicode(unicode, longName);
}

// True when `longName` is already the catalog name, or when resolving it in the folder lands on an
// entry named `catalogName`. For example, a 40-byte long name that resolves to "Report#1A2"
// reaches the catalog name "Report#1A2".
Boolean LongNameReaches(short vol, long dir, ConstStr255Param catalogName, ConstStr255Param longName)
{
    FSSpec spec{};
    return CStr255::EqualPStrings(longName, catalogName) ||
           (MakeFileSpec(vol, dir, longName, &spec) == noErr && CStr255::EqualPStrings(spec.name, catalogName));
}

// Accepts only names of 1 to 31 bytes, each a printable ASCII byte from 0x20 to 0x7E. A "#" is
// excluded, so the name can never be taken for a short form, and so is ":".
Boolean IsOwnCatalogName(ConstStr255Param name)
{
    if (!name || name[0] == 0 || name[0] >= 32)
        return false;
    return std::all_of(name + 1, name + 1 + name[0], [](UInt8 c) { return c >= 0x20 && c < 0x7F && c != '#' && c != ':'; });
}

OSErr GetFileDiskName(short vol, long dir, ConstStr255Param name, StringPtr diskName)
{
    if (IsOwnCatalogName(name)) {
        // Such a name reaches only the item of exactly the bytes it reads as: no lookup
        // needed to know them. It is ASCII, which reads the same on disk but for the
        // "/" that is stored as ":".
        diskName[0] = name[0];
        // Only "/" changes; for example, "a/b" gives the disk name "a:b" with the same length
        // byte.
        std::replace_copy(name + 1, name + 1 + name[0], diskName + 1, UInt8('/'), UInt8(':'));
        return noErr;
    }
    // Any other name needs its Unicode catalog name, which DiskNameFromUnicode then maps to bytes.
    HFSUniStr255 unicode{};
    if (const OSErr err = GetMacOSXInfos(vol, dir, name, nullptr, &unicode, kFSCatInfoNone))
        return err;
    return DiskNameFromUnicode(unicode, diskName);
}

OSErr GetFileLongAndDiskName(short vol, long dir, ConstStr255Param name, StringPtr longName, StringPtr diskName)
{
    // Without a short form the long name is the name itself.
    CStr255::CopyPString(name, longName);
    // A name that cannot be a short form costs only the disk-name lookup, which may take the
    // no-lookup path above.
    if (!MayBeShortForm(vol, dir, name))
        return GetFileDiskName(vol, dir, name, diskName);
    HFSUniStr255 unicode{};
    if (const OSErr err = GetMacOSXInfos(vol, dir, name, nullptr, &unicode, kFSCatInfoNone))
        return err;
    // If this conversion fails, `longName` keeps the given name and the disk name is still
    // produced.
    LongNameFromUnicode(unicode, longName);
    return DiskNameFromUnicode(unicode, diskName);
}

// Mac Roman is tried first. Any status other than kTECUsedFallbacksStatus, success or error, is
// returned as it is. The Mac Japanese attempt overwrites `out`, and its own fallbacks count as
// success.
OSErr ConvertUnicodeToStr255(const HFSUniStr255* unicode, StringPtr out)
{
    const OSErr err = ConvertWith(kTextEncodingMacRoman, unicode, out);
    if (err != kTECUsedFallbacksStatus)
        return err;
    // A name in another script: Mac Japanese, accepted even with fallbacks of its own.
    const OSErr japanese = ConvertWith(kTextEncodingMacJapanese, unicode, out);
    return japanese == kTECUsedFallbacksStatus ? OSErr(noErr) : japanese;
}

OSErr ConvertStr255ToUnicode(ConstStr255Param text, HFSUniStr255* out)
{
    const OSErr err = ConvertFrom(kTextEncodingMacRoman, text, out);
    // Unlike the reverse direction, a fallback status from the Mac Japanese attempt is returned as
    // it is. Callers such as MakeFileSpec and CreatePrivateItem therefore treat it as an error.
    return err == kTECUsedFallbacksStatus ? ConvertFrom(kTextEncodingMacJapanese, text, out) : err;
}

OSErr ConvertFSSpecToFSRef(const FSSpec* spec, FSRef* ref)
{
    // A direct conversion is tried first. Only a non-ASCII name that fails is found by scanning,
    // and the matching spec from the scan is not kept.
    OSErr err = FSpMakeFSRef(spec, ref);
    if (err && !IsASCII(spec->name)) {
        FSSpec found;
        err = ScanFSSpecToFSRef(spec, ref, &found);
    }
    return err;
}

// Walks the folder one entry at a time and compares the raw name bytes, length byte included, so
// the match is exact with no case or encoding folding. It returns fnfErr when the walk ends
// without a match.
OSErr ScanFSSpecToFSRef(const FSSpec* spec, FSRef* out, FSSpec* outSpec)
{
    FSSpec folder{};
    FSRef folderRef;
    FSIterator iterator = nullptr;
    OSErr err = GetParentID(spec->vRefNum, spec->parID, &folder);
    if (!err)
        err = FSpMakeFSRef(&folder, &folderRef);
    if (!err)
        err = FSOpenIterator(&folderRef, kFSIterateFlat, &iterator);
    if (err)
        return err;
    const FSSpec wanted = *spec; // `outSpec` may be `spec` itself
    err = fnfErr;
    for (;;) {
        ItemCount count = 0;
        FSRef ref;
        FSSpec found;
        // A nonzero status or a count of 0 ends the walk; both are taken as the end of the folder.
        if (FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, kFSCatInfoNone, nullptr, &ref, &found, nullptr) || !count)
            break;
        if (std::memcmp(found.name, wanted.name, wanted.name[0] + 1u) == 0) {
            *out = ref;
            *outSpec = found;
            err = noErr;
            break;
        }
    }
    // Every path that opened the iterator reaches this close, whether or not a match was found.
    FSCloseIterator(iterator);
    return err;
}

OSErr ConvertFSRefToFSSpec(const FSRef* ref, FSSpec* spec)
{
    return FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr);
}

Boolean CreatePathFromFSSpec(const FSSpec* spec, char* path, long maxLength)
{
    FSRef ref;
    // `maxLength` is the whole buffer size, terminator included. The call fails when the path does
    // not fit.
    if (!path || maxLength <= 0 || ConvertFSSpecToFSRef(spec, &ref) != noErr)
        return false;
    return FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), UInt32(maxLength)) == noErr;
}

Boolean CreateBundleFromFSSpec(const FSSpec* spec, CFBundleRef* out)
{
    // The path goes through a 1024-byte buffer. When the path cannot be made, `*out` is left unset
    // and false is returned.
    char path[1024];
    if (!out || !CreatePathFromFSSpec(spec, path, sizeof path))
        return false;
    *out = CFBundleCreate(path);
    return *out != nullptr;
}

std::unique_ptr<CListStr255> GetCompletePathNameAsList(short vol, long dir, ConstStr255Param name)
{
    // The list holds the item's long name first, then each enclosing folder's long name, ending
    // with the volume's name. It is returned empty when the item is missing and its folder cannot
    // be read.
    auto list = std::make_unique<CListStr255>();
    Str255 longName{};
    if (name && name[0]) {
        FSSpec folder{};
        if (!ExistsOnDisk(vol, dir, name) && GetParentID(vol, dir, &folder) != noErr)
            return list;
        GetFileLongName(vol, dir, name, longName);
        list->AddStr255ToList(longName);
    }
    // Up the folders; the root's parent (1) ends the walk after the volume's name.
    for (long folder = dir; folder != fsRtParID && folder != 0;) {
        FSSpec spec{};
        if (GetParentID(vol, folder, &spec) != noErr)
            break;
        GetFileLongName(vol, spec.parID, spec.name, longName);
        list->AddStr255ToList(longName);
        folder = spec.parID;
    }
    return list;
}

// Despite the name, this returns the spec of folder `dirID` itself: its name, at most 63 bytes,
// and the ID of the folder that holds it. A `vol` of 0 is first replaced by DetermineVRefNum.
OSErr GetParentID(short vol, long dirID, FSSpec* out)
{
    if (vol == 0)
        DetermineVRefNum(0, &vol);
    CInfoPBRec pb;
    Str255 name{};
    const OSErr err = IndexedInfo(vol, dirID, -1, &pb, name);
    if (!err) {
        out->vRefNum = vol;
        out->parID = pb.dirInfo.ioDrParID;
        CStr255::CopyPString(name, out->name, 63);
    }
    return err;
}

Boolean GetFolderContentID(short vol, long dir, StringPtr name, long* id)
{
    *id = 0;
    FSSpec spec{};
    if (vol == 0 && dir == 0) {
        // At the default location the name is resolved first, and the caller's `name` buffer is
        // overwritten with the resolved catalog name.
        if (MakeFileSpec(0, 0, name, &spec) != noErr)
            return false;
        CStr255::CopyPString(spec.name, name);
        vol = spec.vRefNum;
        dir = spec.parID;
    }
    if (dir == 0) {
        // With dir 0, the answer is the parent ID of the spec the name resolves to, with no check
        // that the item is a folder.
        if (MakeFileSpec(vol, 0, name, &spec) != noErr)
            return false;
        *id = spec.parID;
        return true;
    }
    CInfoPBRec pb;
    // Only a folder gives an ID; a file that exists still yields false.
    if (GetFileInfos(vol, dir, name, &pb) != noErr || !(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask))
        return false;
    *id = pb.dirInfo.ioDrDirID;
    return true;
}

Boolean GetFolderContentID(const FSSpec* spec, long* id)
{
    Str255 name;
    // Copied because the other overload may rewrite `name`, and the caller's spec must stay as it
    // is.
    CStr255::CopyPString(spec->name, name);
    return GetFolderContentID(spec->vRefNum, spec->parID, name, id);
}

OSErr GetIndexedInfo(short vol, long dir, long index, CInfoPBRec* pb, StringPtr name)
{
    return IndexedInfo(vol, dir, index, pb, name);
}

Boolean IsUnreadableEntry(OSErr err, ConstStr255Param name)
{
    // True only for a nonempty name paired with an error other than fnfErr.
    return err != noErr && err != fnfErr && name[0] != 0;
}

OSErr GetFileInfos(short vol, long dir, ConstStr255Param name, CInfoPBRec* pb)
{
    FSSpec spec{};
    // The direct lookup uses the name pointer in the local `spec`. That pointer is cleared right
    // after the call, so `pb` never keeps a pointer into this frame.
    if (SpecFor(vol, dir, name, &spec) == noErr) {
        std::memset(pb, 0, sizeof *pb);
        pb->hFileInfo.ioVRefNum = spec.vRefNum;
        pb->hFileInfo.ioDirID = spec.parID;
        pb->hFileInfo.ioNamePtr = spec.name;
        const OSErr err = PBGetCatInfoSync(pb);
        pb->hFileInfo.ioNamePtr = nullptr;
        if (!err)
            return noErr;
    }
    // A non-ASCII name that did not resolve is matched against each entry's catalog name, in index
    // order. On a match, `pb` already holds that entry's record. Any failure ends in fnfErr,
    // whatever the underlying error was.
    if (name && !IsASCII(name)) {
        for (long index = 1;; ++index) {
            Str255 catalogName{};
            if (IndexedInfo(vol, dir, index, pb, catalogName) != noErr)
                break;
            pb->hFileInfo.ioNamePtr = nullptr;
            if (CStr255::EqualPStrings(catalogName, name))
                return noErr;
        }
    }
    return fnfErr;
}

OSErr SetFileInfos(short vol, long dir, ConstStr255Param name, CInfoPBRec* pb)
{
    Str255 catalogName{};
    // The name is copied into a writable local buffer for the record. It is used as given, so a
    // long name is not first resolved to its catalog form.
    CStr255::CopyPString(name, catalogName);
    pb->hFileInfo.ioVRefNum = vol;
    pb->hFileInfo.ioDirID = SInt32(dir);
    pb->hFileInfo.ioNamePtr = catalogName;
    // An index of 0 makes the call address the item by name rather than by position. The name
    // pointer is cleared afterward because it points into this frame.
    pb->hFileInfo.ioFDirIndex = 0;
    const OSErr err = PBSetCatInfoSync(pb);
    pb->hFileInfo.ioNamePtr = nullptr;
    return err;
}

OSErr GetMacOSXInfos(short vol, long dir, ConstStr255Param name, FSCatalogInfo* info, HFSUniStr255* outName,
                     FSCatalogInfoBitmap bitmap)
{
    // Unlike MakeFileSpec, this gives fnfErr for the default location or a 0 folder instead of
    // resolving them.
    if (vol == 0 || dir == 0)
        return fnfErr;
    FSSpec spec{};
    const OSErr err = SpecFor(vol, dir, name, &spec);
    return err ? err : GetMacOSXInfos(&spec, info, outName, bitmap);
}

OSErr GetMacOSXInfos(const FSSpec* spec, FSCatalogInfo* info, HFSUniStr255* outName, FSCatalogInfoBitmap bitmap)
{
    // One lookup by the FSSpec; a name in another script may need the folder scanned.
    const OSErr err = FSGetCatalogInfo(spec, bitmap, info, outName);
    // A non-ASCII name that fails the direct lookup gets a second lookup through an FSRef found by
    // ConvertFSSpecToFSRef, which can scan the folder.
    if (err == noErr || IsASCII(spec->name))
        return err;
    FSRef ref;
    const OSErr found = ConvertFSSpecToFSRef(spec, &ref);
    return found ? found : FSGetCatalogInfo(&ref, bitmap, info, outName, nullptr, nullptr);
}

OSErr SetMacOSXInfos(short vol, long dir, ConstStr255Param name, const FSCatalogInfo* info,
                     const HFSUniStr255* newName, FSCatalogInfoBitmap bitmap)
{
    FSSpec spec{};
    const OSErr err = SpecFor(vol, dir, name, &spec);
    return err ? err : SetMacOSXInfos(&spec, info, newName, bitmap);
}

OSErr SetMacOSXInfos(const FSSpec* spec, const FSCatalogInfo* info, const HFSUniStr255* newName,
                     FSCatalogInfoBitmap bitmap)
{
    return SetMacOSXInfos(spec, info, newName, bitmap, nullptr);
}

OSErr SetMacOSXInfos(const FSSpec* spec, const FSCatalogInfo* info, const HFSUniStr255* newName,
                     FSCatalogInfoBitmap bitmap, FSSpec* renamed)
{
    // Without a rename, one lookup by the FSSpec; a name in another script may need
    // the folder scanned.
    if (!newName && bitmap) {
        // Without a rename, an error other than fnfErr or bdNamErr is final, and so is any error
        // on an ASCII name. Only a non-ASCII name falls through to the FSRef path.
        const OSErr err = FSSetCatalogInfo(spec, bitmap, info);
        if ((err != fnfErr && err != bdNamErr) || IsASCII(spec->name))
            return err;
    }
    FSRef ref;
    if (const OSErr err = ConvertFSSpecToFSRef(spec, &ref))
        return err;
    // A bitmap of 0 skips setting the catalog information and only renames.
    OSErr err = bitmap ? FSSetCatalogInfo(&ref, bitmap, info) : OSErr(noErr);
    if (!newName)
        return err;
    // The text encoding hint comes from `info` when one is given; otherwise kTextEncodingUnknown
    // is used.
    const TextEncoding hint = info ? info->textEncodingHint : kTextEncodingUnknown;
    FSRef newRef;
    OSErr renameErr = FSRenameUnicode(&ref, newName->length, newName->unicode, hint, &newRef);
    if (renameErr == dupFNErr) {
        // Another item holds exactly the new name: it goes, unless it is this item
        // itself. One whose name only folds to it (where the volume folds names) stays.
        FSSpec holder{};
        FSSpec self{};
        if (MakeFileSpecFromUnicode(spec->vRefNum, spec->parID, newName, &holder) == noErr &&
            ConvertFSRefToFSSpec(&ref, &self) == noErr && !CStr255::EqualPStrings(holder.name, self.name)) {
            // The holder is deleted only when its catalog name differs from this item's own, so
            // renaming an item onto itself never deletes it.
            CFileObject::Delete(&holder);
            renameErr = FSRenameUnicode(&ref, newName->length, newName->unicode, hint, &newRef);
        }
    }
    FSSpec found{};
    if (renameErr == noErr) {
        // `*renamed` is written only when the new reference converts back to a spec; otherwise it
        // is left as it was, though noErr is still returned.
        if (renamed && ConvertFSRefToFSSpec(&newRef, &found) == noErr)
            *renamed = found;
        return noErr;
    }
    Str255 pascal{};
    ConvertUnicodeToStr255(newName, pascal);
    // The last attempt renames through the Pascal form of the new name. `*renamed` is then looked
    // up by the Unicode name in the item's folder.
    renameErr = FSpRename(spec, pascal);
    if (renameErr == noErr && renamed && MakeFileSpecFromUnicode(spec->vRefNum, spec->parID, newName, &found) == noErr)
        *renamed = found;
    return renameErr;
}

FSCatalogInfo PrivateCreationInfo(Boolean folder)
{
    FSCatalogInfo info{};
    // The slots hold, in order, owner, group and mode: the effective user and group, with a mode
    // of 0700 for a folder and 0600 for a file, so only the owner has access.
    info.permissions[0] = geteuid();
    info.permissions[1] = getegid();
    info.permissions[2] = folder ? 0700 : 0600;
    return info;
}

OSErr CreatePrivateItem(short vol, long dir, ConstStr255Param name, Boolean isFolder)
{
    // The empty name stands for the folder itself.
    const FSSpec folder{SInt16(vol), SInt32(dir), {}};
    FSRef folderRef;
    HFSUniStr255 unicode{};
    OSErr err = FSpMakeFSRef(&folder, &folderRef);
    if (!err)
        err = ConvertStr255ToUnicode(name, &unicode);
    if (err)
        return err;
    const FSCatalogInfo info = PrivateCreationInfo(isFolder);
    if (isFolder)
        return FSCreateDirectoryUnicode(&folderRef, unicode.length, unicode.unicode, kFSCatInfoPermissions, &info,
                                        nullptr, nullptr, nullptr);
    return FSCreateFileUnicode(&folderRef, unicode.length, unicode.unicode, kFSCatInfoPermissions, &info, nullptr,
                               nullptr);
}

OSErr ReplaceItem(const FSSpec* item, const HFSUniStr255* name, FSSpec* placed)
{
    // A plain name is the item's name on disk: its reference needs no lookup, the
    // rename makes one.
    FSRef ref{item->vRefNum, item->parID, item->name[0], {}};
    // The fast path builds the reference from the spec's own fields. Any other name is resolved by
    // ConvertFSSpecToFSRef, and its error is returned.
    if (item->vRefNum != 0 && item->parID != 0 && IsOwnCatalogName(item->name))
        std::memcpy(ref.name, item->name + 1, item->name[0]);
    else if (const OSErr err = ConvertFSSpecToFSRef(item, &ref))
        return err;
    FSRef newRef;
    FSRef replaced;
    const auto replace = [&] { return FSRenameUnicodeReplacing(&ref, name->length, name->unicode, &newRef, &replaced); };
    // The rename replaces whatever holds `name` in the item's folder. `replaced` receives what was
    // displaced.
    OSErr err = replace();
    // A locked item is replaced as it would be deleted: unlocked first, and locked
    // again when it stays.
    FSSpec holder{};
    // `holder` is the item that currently has the target name. It is remembered so it can be
    // locked again if every attempt fails.
    const Boolean unlocked = err == fLckdErr &&
                             MakeFileSpecFromUnicode(item->vRefNum, item->parID, name, &holder) == noErr &&
                             SetLock(holder.vRefNum, holder.parID, holder.name, false) == noErr;
    if (unlocked)
        err = replace();
    if (err == permErr || err == afpAccessDenied) {
        // Full access is set on the item's folder, and the replacement is tried once more after a
        // permission error.
        CFolderAccess access{item->vRefNum, item->parID};
        access.SetAllAccess();
        err = replace();
    }
    // Where names cannot be exchanged, a folder holding the name can only go first.
    if (err == extFSErr && MakeFileSpecFromUnicode(item->vRefNum, item->parID, name, &holder) == noErr &&
        CFileObject::Delete(&holder))
        err = replace();
    if (err) {
        // Only an item this function unlocked is locked again, so a failed replacement leaves the
        // holder's lock as it was.
        if (unlocked)
            SetLock(holder.vRefNum, holder.parID, holder.name, true);
        return err;
    }
    // The same the other way: a plain name is its own catalog name.
    Str255 placedName{};
    // The placed name is rebuilt as a Pascal string from the new reference's length and bytes, so
    // it can be tested as a catalog name.
    placedName[0] = newRef.nameLength;
    std::memcpy(placedName + 1, newRef.name, newRef.nameLength);
    if (IsOwnCatalogName(placedName)) {
        placed->vRefNum = newRef.vRefNum;
        placed->parID = newRef.parID;
        CStr255::CopyPString(placedName, placed->name);
    } else if (const OSErr found = ConvertFSRefToFSSpec(&newRef, placed)) {
        return found;
    }
    // A folder that held the name now has the item's old name, and goes.
    FSSpec old{};
    // A nonzero volume in `replaced` means something was displaced. If it cannot be deleted,
    // fBsyErr is returned even though the item is already in place under `name`.
    if (replaced.vRefNum != 0 &&
        (ConvertFSRefToFSSpec(&replaced, &old) != noErr || !CFileObject::Delete(&old)))
        return fBsyErr;
    return noErr;
}

OSErr WriteWholeFile(short vol, long dir, ConstStr255Param name, ConstStr255Param temporaryName, OSType creator,
                     OSType type, Boolean giveToUser, const void* bytes, long count)
{
    // The sequence is: refuse a folder, read the old mode, write a fresh temporary file, check its
    // size, copy the old mode onto it, then move it over `name`.
    if (IsFolder(vol, dir, name))
        return notAFileErr;
    FSCatalogInfo old{};
    // fnfErr just means there is no old file yet, and the new file gets default permissions.
    const OSErr oldErr = GetMacOSXInfos(vol, dir, name, &old, nullptr, kPermissionsInfo);
    if (oldErr != noErr && oldErr != fnfErr)
        return oldErr;
    // A link in the file's place has no mode of its own to hand on.
    const Boolean keepsOld = oldErr == noErr && S_ISREG(mode_t(old.permissions[2]));
    // Any item already named `temporaryName` is deleted, so Create starts from nothing.
    CFileObject::Delete(vol, dir, temporaryName);
    CFileObject temporary(vol, dir, temporaryName);
    // `giveToUser` applies only when there is no old mode to carry over; an existing regular
    // file's mode takes its place.
    OSErr err = temporary.Create(creator, type, giveToUser && !keepsOld);
    if (err != noErr)
        return err;
    err = temporary.OpenDataFork(fsRdWrPerm);
    if (err == noErr)
        err = temporary.WriteBytes(bytes, count);
    // A full or network volume may tell of a failed write only at the close.
    if (const OSErr closeErr = temporary.Close(); err == noErr)
        err = closeErr;
    // A short write that reported no error is still caught here by comparing the file size with
    // `count`.
    if (err == noErr && temporary.GetFileDataSize() != count)
        err = ioErr;
    // Whoever could read or write the old file can do so with the new one, and no one else.
    if (err == noErr && keepsOld)
        err = SetMacOSXInfos(&temporary.GetSpecifier(), &old, nullptr, kPermissionsInfo);
    HFSUniStr255 unicodeName{};
    FSSpec placed{};
    if (err == noErr)
        err = ConvertStr255ToUnicode(name, &unicodeName);
    if (err == noErr)
        err = ReplaceItem(&temporary.GetSpecifier(), &unicodeName, &placed);
    // On any failure the temporary file is removed. On success it has become the file named
    // `name`.
    if (err != noErr)
        CFileObject::Delete(vol, dir, temporaryName);
    return err;
}

OSErr CopyMacOSXInfos(short srcVol, long srcDir, ConstStr255Param srcName, short dstVol, long dstDir,
                      ConstStr255Param dstName, Boolean full)
{
    FSSpec source{};
    FSSpec destination{};
    // Both sides are resolved with SpecFor, and the first error stops the copy.
    OSErr err = SpecFor(srcVol, srcDir, srcName, &source);
    if (!err)
        err = SpecFor(dstVol, dstDir, dstName, &destination);
    return err ? err : CopyMacOSXInfos(&source, &destination, full);
}

OSErr CopyMacOSXInfos(const FSSpec* source, const FSSpec* destination, Boolean full)
{
    // Ownership is copied first and only when `full`. A failure to read or set it is ignored.
    if (full) {
        long owner = 0;
        long group = 0;
        long access = 0;
        if (GetOwner(source->vRefNum, source->parID, source->name, &owner, &group, &access) == noErr)
            SetOwner(destination->vRefNum, destination->parID, destination->name, owner, group, access);
    }
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    const OSErr err = GetMacOSXInfos(source, &info, &name, kCopiedInfoWithPrivileges);
    // The source's Unicode name is always passed, so the destination is renamed to it. When `full`
    // is false, the bitmap is kFSCatInfoNone and the call only renames.
    return err ? err : SetMacOSXInfos(destination, &info, &name, full ? kCopiedInfo : kFSCatInfoNone);
}

OSErr MakeFileExecutable(short vol, long dir, ConstStr255Param name)
{
    constexpr UInt32 kExecutableBits = 0755;
    FSCatalogInfo info{};
    const OSErr err = GetMacOSXInfos(vol, dir, name, &info, nullptr, kPermissionsInfo);
    // Returns noErr without writing when all of 0755 is already set. Otherwise the bits are ORed
    // in, so a mode of 0640 becomes 0755.
    if (err || (info.permissions[2] & kExecutableBits) == kExecutableBits)
        return err;
    info.permissions[2] |= kExecutableBits;
    return SetMacOSXInfos(vol, dir, name, &info, nullptr, kPermissionsInfo);
}

Boolean IsSocketFile(short vol, long dir, ConstStr255Param name)
{
    // The mode comes with every record; asking for the permissions would also read
    // every extended attribute.
    FSCatalogInfo info{};
    return GetMacOSXInfos(vol, dir, name, &info, nullptr, kFSCatInfoNone) == noErr &&
           (info.permissions[2] & 0xF000) == 0xC000;
}

unsigned long GetFileModificationDate(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    // Gives 0 when the item cannot be read, which is indistinguishable from a stored date of 0.
    return GetFileInfos(vol, dir, name, &pb) == noErr ? pb.hFileInfo.ioFlMdDat : 0;
}

OSErr SetInvisible(short vol, long dir, ConstStr255Param name, Boolean invisible)
{
    CInfoPBRec pb;
    OSErr err = GetFileInfos(vol, dir, name, &pb);
    // Returns noErr with no write when the flag already matches. Otherwise the flag is known to
    // differ, so the XOR sets it to `invisible`.
    if (err || Boolean(pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible) == invisible)
        return err;
    pb.hFileInfo.ioFlFndrInfo.fdFlags ^= kIsInvisible;
    return SetFileInfos(vol, dir, name, &pb);
}

Boolean IsInvisible(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    return GetFileInfos(vol, dir, name, &pb) == noErr && (pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsInvisible);
}

OSErr SetLock(short vol, long dir, ConstStr255Param name, Boolean locked)
{
    CInfoPBRec pb;
    FSSpec spec{};
    OSErr err = GetFileInfos(vol, dir, name, &pb);
    // The current state comes from GetFileInfos, and nothing is written when it already matches
    // `locked`.
    if (err || Boolean(pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) == locked)
        return err;
    err = SpecFor(vol, dir, name, &spec);
    if (!err)
        err = locked ? FSpSetFLock(&spec) : FSpRstFLock(&spec);
    // The volume is flushed only after a successful change.
    if (!err)
        FlushVol(nullptr, vol);
    return err;
}

Boolean IsLocked(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    return GetFileInfos(vol, dir, name, &pb) == noErr && (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask);
}

Boolean ExistsOnDisk(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    // A null or empty name gives false before any lookup.
    return name && name[0] && GetFileInfos(vol, dir, name, &pb) == noErr;
}

Boolean IsFolder(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    return GetFileInfos(vol, dir, name, &pb) == noErr && (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask);
}

OSErr GetOwner(short vol, long dir, ConstStr255Param name, long* owner, long* group, long* access)
{
    Str255 catalogName;
    // The access call is given the catalog (short) form of the name.
    ShortNameFor(vol, dir, name, catalogName);
    HParamBlockRec pb{};
    pb.accessParam = AccessFor(vol, dir, catalogName);
    if (PBHGetDirAccessSync(&pb) == noErr) {
        *owner = pb.accessParam.ioACOwnerID;
        *group = pb.accessParam.ioACGroupID;
        *access = pb.accessParam.ioACAccess;
        return noErr;
    }
    FSCatalogInfo info{};
    // If the access call fails, the owner and group come from the catalog permissions, and the
    // access is a fixed value. All three outputs are written even when this lookup fails, in which
    // case they come from the zeroed record.
    const OSErr err = GetMacOSXInfos(vol, dir, name, &info, nullptr, kCopiedInfoWithPrivileges);
    *owner = long(info.permissions[0]);
    *group = long(info.permissions[1]);
    *access = 0x00070707;
    return err;
}

OSErr SetOwner(short vol, long dir, ConstStr255Param name, long owner, long group, long access)
{
    Str255 catalogName;
    // Unlike GetOwner, this has no fallback: the access call's result is returned as it is.
    ShortNameFor(vol, dir, name, catalogName);
    HParamBlockRec pb{};
    pb.accessParam = AccessFor(vol, dir, catalogName);
    pb.accessParam.ioACOwnerID = SInt32(owner);
    pb.accessParam.ioACGroupID = SInt32(group);
    pb.accessParam.ioACAccess = SInt32(access);
    return PBHSetDirAccessSync(&pb);
}

OSErr GetOwnerName(short vol, long id, StringPtr out)
{
    return MapID(vol, 1, id, out);
}

OSErr GetGroupName(short vol, long id, StringPtr out)
{
    return MapID(vol, 2, id, out);
}

OSErr GetOwnerID(short vol, ConstStr255Param userName, long* id)
{
    Str255 name;
    // The name is copied into a writable buffer for the parameter block. `*id` is written only on
    // success.
    CStr255::CopyPString(userName, name);
    HParamBlockRec pb{};
    pb.objParam.ioVRefNum = vol;
    pb.objParam.ioObjType = 3;
    pb.objParam.ioObjNamePtr = name;
    const OSErr err = PBHMapNameSync(&pb);
    if (!err)
        *id = pb.objParam.ioObjID;
    return err;
}

OSErr GetCurrentUser(StringPtr out)
{
    // The output starts empty. It returns 0 once a name was produced, and 1 when there is no
    // password entry or the converted name is empty.
    out[0] = 0;
    // The real user: a set-uid application still names the one who started it.
    if (const passwd* user = getpwuid(getuid()))
        TextToStr255(MacRomanFromText(user->pw_name), out);
    return out[0] ? 0 : 1;
}

OSErr GetThisApplicationOwner(long* owner)
{
    // The application's record is read at most once. A failure is cached as kOwnerUnreadable and
    // reported as fnfErr on every later call.
    if (sThisApplicationOwner == kOwnerNotRead) {
        FSSpec app{};
        FSCatalogInfo info{};
        if (GetThisApplicationFSSpec(&app) == noErr && GetMacOSXInfos(&app, &info, nullptr, kPermissionsInfo) == noErr) {
            sThisApplicationOwner = long(info.permissions[0]);
            sThisApplicationSetuidBit = (info.permissions[2] & 04000) != 0;
        } else {
            sThisApplicationOwner = kOwnerUnreadable;
        }
    }
    *owner = sThisApplicationOwner;
    return sThisApplicationOwner == kOwnerUnreadable ? OSErr(fnfErr) : OSErr(noErr);
}

Boolean ThisApplicationSetuidBit()
{
    long owner;
    // Called only so that the cache is filled. The result is the cached bit, which stays false
    // when the owner could not be read.
    GetThisApplicationOwner(&owner);
    return sThisApplicationSetuidBit;
}

} // namespace UFile
