#pragma once
// The open forks, by reference number. A data fork is the file's content, opened
// as a file; a symbolic link's data fork is its target, read-only; FIFOs and device
// nodes have an empty data fork and are never opened. A resource fork is the
// extended attribute user.com.apple.ResourceFork, held in memory and written back
// on every change, so a write beyond what the file system holds fails at once.

#include <sys/types.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Catalog.h"

class ForkTable {
public:
    static ForkTable& Shared();

    OSErr Open(const CatalogItem& item, bool resource, SInt8 permission, SInt16* refNum);
    // Takes `fd`, the regular file `item` open for reading and writing, as its data
    // fork; closes it when no number is left.
    OSErr Adopt(const CatalogItem& item, int fd, SInt16* refNum);
    // Writes the information of the regular file open as data fork `refNum` through its
    // descriptor, as the catalog writes an item's; Finder information, the lock and a
    // change of its kind are paramErr.
    OSErr SetInfo(SInt16 refNum, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info);
    OSErr Read(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt32 count, void* buffer, UInt32* actual);
    OSErr Write(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt32 count, const void* buffer, UInt32* actual);
    OSErr GetSize(SInt16 refNum, SInt64* size);
    OSErr SetSize(SInt16 refNum, UInt16 positionMode, SInt64 offset);
    OSErr GetPosition(SInt16 refNum, SInt64* position);
    OSErr SetPosition(SInt16 refNum, UInt16 positionMode, SInt64 offset);
    OSErr Close(SInt16 refNum);
    OSErr CopyRange(SInt16 fromRefNum, SInt16 toRefNum, SInt64 offset, UInt32 count);

private:
    struct Fork {
        CatalogItem item; // as it was opened
        bool sparse = false; // fewer blocks than its size: it may have holes
        bool resource = false;
        bool writable = false;
        int fd = -1;          // an open data fork
        std::string contents; // a resource fork or a link's target
        SInt64 position = 0;
    };

    ForkTable() = default;
    Fork* Find(SInt16 refNum);
    // A number for `fork`; its descriptor is closed when none is left.
    OSErr Add(Fork fork, SInt16* refNum);
    SInt64 Size(const Fork& fork) const;
    OSErr Place(const Fork& fork, UInt16 positionMode, SInt64 offset, SInt64* position) const;
    // Stores a resource fork's new contents; on failure the fork keeps the old ones.
    OSErr ReplaceContents(Fork& fork, std::string contents) const;
    // Bytes `start` to `end` of one open file into another at the same offsets;
    // `reached` becomes the end of the last bytes written.
    OSErr CopyThroughBuffer(int from, int to, off_t start, off_t end, off_t* reached);

    std::map<SInt16, Fork> mForks;
    SInt16 mNextRefNum = 1;
    // Pairs of file systems (source, destination) the kernel does not copy between:
    // asked once, not once per file.
    std::set<std::pair<dev_t, dev_t>> mNoKernelCopy;
    // Measured between two loop-mounted ext4 volumes: 128 KB copies 1 GB in a third of
    // the time 1 MB takes, the writeback after it too; the buffer stays in the cache.
    static constexpr std::size_t kBufferSize = 128 * 1024;
    std::vector<char> mBuffer; // for copies the kernel does not make

};
