#include "platform/FolderListing.h"

#include <dirent.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/MacNames.h"
#include "platform/PosixError.h"

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool PlainShortName(const std::string& name)
{
    return name.size() <= MacNames::kCatalogNameLimit &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

} // namespace

bool FolderListing::IsOwnCatalogName(const std::string& diskName)
{
    if (!PlainShortName(diskName) || diskName.find('#') != std::string::npos)
        return false;
    const auto longName = MacNames::LongNameFromDisk(diskName);
    return longName && *longName == diskName;
}

FolderListing::Stamp FolderListing::StampOf(const struct stat& folder)
{
    return Stamp{folder.st_dev, folder.st_ino, folder.st_mtim, folder.st_ctim};
}

bool FolderListing::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && SameTime(modified, other.modified) &&
           SameTime(changed, other.changed);
}

FolderListing::FolderListing()
    : mByName([this](UInt32 position) { return NameOf(mEntries[position]); }),
      mByMacName([this](UInt32 position) { return CatalogNameOf(mEntries[position]); })
{
}

std::string_view FolderListing::NameOf(const Entry& entry) const
{
    return std::string_view(mNames).substr(entry.nameAt, entry.nameLength);
}

std::string_view FolderListing::CatalogNameOf(const Entry& entry) const
{
    if (entry.catalogAt == kUnnamed)
        return {};
    if (entry.catalogAt == kOwnName)
        return NameOf(entry);
    return std::string_view(mCatalogNames).substr(entry.catalogAt + 1, UInt8(mCatalogNames[entry.catalogAt]));
}

std::size_t FolderListing::AddName(std::string_view name)
{
    const std::size_t at = mNames.size();
    mNames += name;
    mEntries.push_back(Entry{0, UInt32(at), kUnnamed, UInt8(name.size()), false});
    return mEntries.size() - 1;
}

OSErr FolderListing::Read(const std::string& path, bool empty, std::unique_ptr<FolderListing>* out)
{
    auto listing = std::make_unique<FolderListing>();
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return OSErrFromErrno(errno);
    struct stat info;
    if (fstat(dirfd(folder), &info) != 0) {
        const int error = errno;
        closedir(folder);
        return OSErrFromErrno(error);
    }
    listing->mStamp = StampOf(info);
    // Most file systems have no such flags: no answer is no folding.
    int flags = 0;
    listing->mCaseFolded = ioctl(dirfd(folder), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL);
    errno = 0;
    while (!empty) {
        errno = 0;
        const dirent* entry = readdir(folder);
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            listing->mEntries[listing->AddName(name)].inode = entry->d_ino;
    }
    const int error = errno;
    closedir(folder);
    if (error != 0)
        return OSErrFromErrno(error);
    listing->mNames.shrink_to_fit();
    FolderListing& read = *listing;
    std::sort(read.mEntries.begin(), read.mEntries.end(),
              [&read](const Entry& a, const Entry& b) { return read.NameOf(a) < read.NameOf(b); });
    read.mByName.Reserve(read.mEntries.size());
    for (std::size_t i = 0; i < read.mEntries.size(); ++i)
        read.mByName.Insert(UInt32(i));
    *out = std::move(listing);
    return noErr;
}

const FolderListing::Entry* FolderListing::At(std::size_t index)
{
    if (index == 0)
        return nullptr;
    if (index < mCursorIndex) {
        mCursorIndex = 1;
        mCursorPosition = 0;
    }
    while (mCursorPosition < mEntries.size()) {
        if (!mEntries[mCursorPosition].removed) {
            if (mCursorIndex == index)
                return &mEntries[mCursorPosition];
            ++mCursorIndex;
        }
        ++mCursorPosition;
    }
    return nullptr;
}

const FolderListing::Entry* FolderListing::Find(std::string_view diskName) const
{
    const auto position = mByName.Find(diskName);
    return position ? &mEntries[*position] : nullptr;
}

const FolderListing::Entry* FolderListing::FindMacName(const std::string& macName, const NodeIDFunction& nodeID)
{
    BuildNames(nodeID);
    if (const Entry* entry = Find(macName); entry && entry->catalogAt == kOwnName)
        return entry;
    const auto position = mByMacName.Find(macName);
    return position ? &mEntries[*position] : nullptr;
}

bool FolderListing::KnowsCatalogName(const Entry& entry)
{
    // A short printable ASCII name is its own catalog name and cannot collide with
    // another entry's catalog name: no need to name the whole folder for it.
    if (entry.catalogAt == kUnnamed && IsOwnCatalogName(Name(entry)))
        mEntries[std::size_t(&entry - mEntries.data())].catalogAt = kOwnName;
    return entry.catalogAt != kUnnamed;
}

bool FolderListing::CatalogNameTaken(std::string_view name) const
{
    if (mByMacName.Find(name))
        return true;
    const Entry* entry = Find(name);
    return entry && entry->catalogAt == kOwnName;
}

void FolderListing::BuildNames(const NodeIDFunction& nodeID)
{
    if (mNamed)
        return;
    mNamed = true;
    mNodeID = nodeID;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        if (!mEntries[i].removed)
            NameNewEntry(i);
    }
}

// A long name is an entry's catalog name only when it leads back to the entry's own
// bytes. A name in another normal form (written decomposed) takes the short form, so
// its catalog name stays its own whatever else the folder comes to hold, and neither
// of two twins is reached by the other's name.
void FolderListing::NameEntry(std::size_t position, const std::optional<std::string>& longName)
{
    const std::string name = Name(mEntries[position]);
    const bool exact = longName && MacNames::LeadsBackTo(*longName, name);
    std::string catalogName;
    if (exact && longName->size() <= MacNames::kCatalogNameLimit)
        catalogName = *longName;
    else
        catalogName = MacNames::ShortCatalogName(longName, name, mNodeID(name, mEntries[position].inode));
    // A real name can look like another item's short form: the later one then takes
    // a form no other entry holds, so no catalog name leads to two items.
    for (int variant = 1; CatalogNameTaken(catalogName); ++variant) {
        catalogName = MacNames::ShortCatalogName(std::nullopt, "", mNodeID(name, mEntries[position].inode));
        catalogName += "~" + std::to_string(variant);
    }
    if (catalogName == name) {
        mEntries[position].catalogAt = kOwnName;
    } else {
        mEntries[position].catalogAt = UInt32(mCatalogNames.size());
        mCatalogNames += char(UInt8(catalogName.size()));
        mCatalogNames += catalogName;
        mByMacName.Insert(UInt32(position));
    }
    if (catalogName != longName) {
        if (const auto text = MacNames::UnicodeFromDisk(name))
            MacNames::RememberMadeName(catalogName, *text);
    }
}

void FolderListing::NameNewEntry(std::size_t position)
{
    ForgetMacNames(position);
    NameEntry(position, MacNames::LongNameFromDisk(NameOf(mEntries[position])));
}

void FolderListing::Add(const std::string& name, ino_t inode)
{
    // An item put in place of another of the same name keeps that one's place.
    if (const auto present = mByName.Find(name)) {
        mEntries[*present].inode = inode;
        return;
    }
    const std::size_t position = AddName(name);
    mEntries[position].inode = inode;
    mByName.Insert(UInt32(position));
    if (mNamed)
        NameNewEntry(position);
}

void FolderListing::Remove(const std::string& name)
{
    const auto found = mByName.Find(name);
    if (!found)
        return;
    const std::size_t position = *found;
    mByName.Erase(UInt32(position));
    ForgetMacNames(position);
    mEntries[position].removed = true;
    ++mRemoved;
    if (position < mCursorPosition)
        --mCursorIndex;
    if (mRemoved > 64 && mRemoved * 2 > mEntries.size())
        Compact();
}

void FolderListing::Rename(const std::string& from, const std::string& to)
{
    if (from == to || !Find(from))
        return;
    // First, since a removal may compact the entries and move them.
    Remove(to);
    const std::size_t position = *mByName.Find(from);
    // Out of the indexes while its names are those they were filed under.
    mByName.Erase(UInt32(position));
    ForgetMacNames(position);
    Entry& entry = mEntries[position];
    // A copy's temporary file is added, then renamed: its name, last in the buffer,
    // makes room for the new one rather than staying behind unused.
    if (entry.nameAt + entry.nameLength == mNames.size())
        mNames.resize(entry.nameAt);
    entry.nameAt = UInt32(mNames.size());
    entry.nameLength = UInt8(to.size());
    mNames += to;
    mByName.Insert(UInt32(position));
    if (mNamed)
        NameNewEntry(position);
}

void FolderListing::ForgetMacNames(std::size_t position)
{
    Entry& entry = mEntries[position];
    if (entry.catalogAt != kUnnamed && entry.catalogAt != kOwnName)
        mByMacName.Erase(UInt32(position));
    entry.catalogAt = kUnnamed;
}

void FolderListing::Compact()
{
    // Keep the cursor on the same entry through the compaction.
    std::size_t cursorPosition = 0;
    for (std::size_t i = 0; i < mCursorPosition && i < mEntries.size(); ++i)
        cursorPosition += mEntries[i].removed ? 0 : 1;
    std::erase_if(mEntries, [](const Entry& entry) { return entry.removed; });
    mRemoved = 0;
    mCursorPosition = cursorPosition;
    // The buffers keep only the names still present.
    std::string names;
    for (Entry& entry : mEntries) {
        const std::string_view name = NameOf(entry);
        entry.nameAt = UInt32(names.size());
        entry.catalogAt = kUnnamed;
        names += name;
    }
    mNames = std::move(names);
    mCatalogNames.clear();
    mByName.Clear();
    mByMacName.Clear();
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        mByName.Insert(UInt32(i));
    if (mNamed) {
        mNamed = false;
        BuildNames(mNodeID);
    }
}
