/*
 * Keeps the process's open forks in one table keyed by positive SInt16 reference numbers, and
 * carries out reads, writes, sizing, positioning and range copies on them. A regular file's data
 * fork works through a file descriptor. A resource fork is held in memory after being read from an
 * extended attribute, and each change to it writes the whole attribute back. A symbolic link's
 * fork holds its target text. Each fork keeps its own position, which Place resolves from the
 * classic position modes before every transfer. Range copies use copy_file_range where the devices
 * allow it and otherwise a reused buffer that leaves zero blocks as holes.
 */
#include "platform/ForkTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/AttributeNames.h"
#include "platform/CatalogRecord.h"
#include "platform/ExtendedAttributes.h"
#include "platform/PosixError.h"

ForkTable& ForkTable::Shared()
{
    // A function-local static, made on the first call and shared by every fork call after it.
    static ForkTable table;
    return table;
}

ForkTable::Fork* ForkTable::Find(SInt16 refNum)
{
    const auto it = mForks.find(refNum);
    return it == mForks.end() ? nullptr : &it->second;
}

OSErr ForkTable::Open(const CatalogItem& item, bool resource, SInt8 permission, SInt16* refNum)
{
    if (!refNum)
        return paramErr;
    if (item.IsFolder())
        return notAFileErr;
    Fork fork;
    fork.item = item;
    const ItemAt at = item.AccessPath();
    // Fewer allocated 512-byte blocks than the size means the file has holes, e.g. 8 blocks (4096
    // bytes) for a 1 MB file; CopyRange then asks where data and holes lie instead of copying one
    // run.
    fork.sparse = item.info.st_blocks * 512 < item.info.st_size;
    fork.resource = resource;
    const bool regular = S_ISREG(item.info.st_mode);
    // Only a regular file opened other than read-only can be written. A non-regular item asked for
    // write access fails with wrPermErr, while fsCurPerm opens it read-only.
    fork.writable = regular && permission != fsRdPerm;
    if (permission != fsRdPerm && permission != fsCurPerm && !regular)
        return wrPermErr;
    if (resource) {
        std::optional<std::string> contents;
        // MayHold lets the attribute read be skipped when the file is known to have no resource
        // fork attribute; an absent attribute leaves the fork empty.
        if (regular && AttributeNames::Shared().MayHold(at, item.info, ExtendedAttributes::kResourceFork)) {
            if (const OSErr err = ExtendedAttributes::Get(at, ExtendedAttributes::kResourceFork, &contents))
                return err;
        }
        fork.contents = contents.value_or("");
    } else if (regular) {
        const int access = permission == fsRdPerm ? O_RDONLY : O_RDWR;
        // O_NOFOLLOW makes a symbolic link found under this name fail instead of opening its
        // target.
        fork.fd = openat(at.folder, at.name.c_str(), access | O_NOFOLLOW | O_CLOEXEC);
        // fsCurPerm settles for read-only access when writing is refused. The fork is then marked
        // not writable, so Write and SetSize return wrPermErr.
        if (fork.fd < 0 && permission == fsCurPerm && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            fork.fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            fork.writable = false;
        }
        if (fork.fd < 0)
            return OSErrFromErrno(errno);
    } else if (S_ISLNK(item.info.st_mode)) {
        char target[PATH_MAX];
        // readlinkat adds no terminator, so the returned length alone sets the size of the link's
        // contents.
        const ssize_t length = readlinkat(at.folder, at.name.c_str(), target, sizeof target);
        if (length < 0)
            return OSErrFromErrno(errno);
        fork.contents.assign(target, std::size_t(length));
    }
    return Add(std::move(fork), refNum);
}

OSErr ForkTable::Adopt(const CatalogItem& item, int fd, SInt16* refNum)
{
    // The fork takes over an already open descriptor as a writable data fork; Close closes it, and
    // so does Add if the table is full.
    Fork fork;
    fork.item = item;
    fork.writable = true;
    fork.fd = fd;
    return Add(std::move(fork), refNum);
}

OSErr ForkTable::SetInfo(SInt16 refNum, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info)
{
    const Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    // Only a writable fork with a descriptor qualifies, so resource forks and read-only forks give
    // wrPermErr.
    if (fork->fd < 0 || !fork->writable)
        return wrPermErr;
    // A link or a node takes the place of the file: it cannot be written through it.
    if ((whichInfo & kFSCatInfoPermissions) && (info.permissions[2] & S_IFMT) != S_IFREG)
        return paramErr;
    // Finder info and node flags cannot be set through an open fork.
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoNodeFlags))
        return paramErr;
    // The item is copied so that the open descriptor can go to CatalogRecord::SetFull in
    // `openFile`; the stored item stays as it was.
    CatalogItem item = fork->item;
    item.openFile = fork->fd;
    return CatalogRecord::SetFull(item, whichInfo, info);
}

OSErr ForkTable::Add(Fork fork, SInt16* refNum)
{
    // 0x7FFF is the number of positive SInt16 values, so at that count no reference number is
    // free. The table would have owned the descriptor, so it is closed here.
    if (mForks.size() >= 0x7FFF) {
        if (fork.fd >= 0)
            close(fork.fd);
        return tmfoErr;
    }
    // Steps to the next unused positive number. After 32767 the increment wraps negative and
    // restarts at 1; because fewer than 0x7FFF forks are open, a free number is always found.
    while (mForks.contains(mNextRefNum) || mNextRefNum <= 0)
        mNextRefNum = SInt16(mNextRefNum <= 0 ? 1 : mNextRefNum + 1);
    *refNum = mNextRefNum++;
    mForks.emplace(*refNum, std::move(fork));
    return noErr;
}

SInt64 ForkTable::Size(const Fork& fork) const
{
    // Forks without a descriptor are sized by their in-memory contents; a failed fstat reports 0.
    if (fork.fd < 0)
        return SInt64(fork.contents.size());
    struct stat info;
    return fstat(fork.fd, &info) == 0 ? SInt64(info.st_size) : 0;
}

OSErr ForkTable::Place(const Fork& fork, UInt16 positionMode, SInt64 offset, SInt64* position) const
{
    // fsAtMark ignores the offset, fsFromStart takes it as is, and fsFromLEOF adds it to the size.
    // The remaining mode adds it to the current position: position 100 with offset -20 gives 80,
    // with -200 gives -100 and posErr.
    switch (positionMode & 0x3) {
    case fsAtMark:
        *position = fork.position;
        break;
    case fsFromStart:
        *position = offset;
        break;
    case fsFromLEOF:
        *position = Size(fork) + offset;
        break;
    default:
        *position = fork.position + offset;
        break;
    }
    return *position < 0 ? OSErr(posErr) : OSErr(noErr);
}

OSErr ForkTable::ReplaceContents(Fork& fork, std::string contents) const
{
    // An empty fork is passed as no value rather than as an empty string.
    const auto value = contents.empty() ? std::nullopt : std::optional<std::string>(contents);
    const OSErr err = ExtendedAttributes::Set(fork.item.AccessPath(), ExtendedAttributes::kResourceFork, value);
    // What AttributeNames knows of this file is dropped whether or not the set succeeded; the
    // in-memory contents change only on success.
    AttributeNames::Shared().Forget(fork.item.info.st_dev, fork.item.info.st_ino);
    if (err)
        return err;
    fork.contents = std::move(contents);
    return noErr;
}

OSErr ForkTable::Read(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt32 count, void* buffer, UInt32* actual)
{
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    UInt32 done = 0;
    // Place stores straight into the fork's position, so the transfer starts from the resolved
    // place.
    OSErr err = Place(*fork, positionMode, offset, &fork->position);
    if (!err && fork->fd >= 0) {
        while (done < count) {
            // pread at an explicit offset leaves the descriptor's own offset alone. The loop
            // retries after EINTR and stops at end of file (0) or on an error.
            const ssize_t read = pread(fork->fd, static_cast<char*>(buffer) + done, count - done, fork->position + done);
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                err = OSErrFromErrno(errno);
            if (read <= 0)
                break;
            done += UInt32(read);
        }
    } else if (!err && fork->position < SInt64(fork->contents.size())) {
        // Copies only what lies before the end: 10 bytes of contents, position 4 and a count of
        // 100 give 6 bytes and then eofErr.
        done = UInt32(std::min<SInt64>(count, SInt64(fork->contents.size()) - fork->position));
        std::memcpy(buffer, fork->contents.data() + fork->position, done);
    }
    fork->position += done;
    if (actual)
        *actual = done;
    // An error takes precedence; otherwise a short transfer is reported as eofErr.
    return err ? err : done < count ? OSErr(eofErr) : OSErr(noErr);
}

OSErr ForkTable::Write(SInt16 refNum, UInt16 positionMode, SInt64 offset, UInt32 count, const void* buffer,
                       UInt32* actual)
{
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!fork->writable)
        return wrPermErr;
    UInt32 done = 0;
    OSErr err = Place(*fork, positionMode, offset, &fork->position);
    if (!err && fork->fd >= 0) {
        while (done < count) {
            const ssize_t written = pwrite(fork->fd, static_cast<const char*>(buffer) + done, count - done,
                                           fork->position + done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0) {
                err = OSErrFromErrno(errno);
                break;
            }
            done += UInt32(written);
        }
    } else if (!err) {
        // Edits a copy so that a failed attribute write leaves the fork as it was. Writing past
        // the end pads with zeros: 5 bytes, position 8 and count 2 give 10 bytes with bytes 5 to 7
        // zero.
        std::string contents = fork->contents;
        if (SInt64(contents.size()) < fork->position + count)
            contents.resize(std::size_t(fork->position + count), '\0');
        std::memcpy(contents.data() + fork->position, buffer, count);
        err = ReplaceContents(*fork, std::move(contents));
        if (!err)
            done = count;
    }
    fork->position += done;
    if (actual)
        *actual = done;
    return err;
}

OSErr ForkTable::GetSize(SInt16 refNum, SInt64* size)
{
    const Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    *size = Size(*fork);
    return noErr;
}

OSErr ForkTable::SetSize(SInt16 refNum, UInt16 positionMode, SInt64 offset)
{
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    if (!fork->writable)
        return wrPermErr;
    SInt64 size = 0;
    // The new size is resolved like a position, so fsAtMark sets the size to the current position.
    if (const OSErr err = Place(*fork, positionMode, offset, &size))
        return err;
    if (fork->fd >= 0) {
        if (ftruncate(fork->fd, size) != 0)
            return OSErrFromErrno(errno);
    } else {
        std::string contents = fork->contents;
        contents.resize(std::size_t(size), '\0');
        if (const OSErr err = ReplaceContents(*fork, std::move(contents)))
            return err;
    }
    // A shrunken fork pulls the position back to its new end.
    fork->position = std::min(fork->position, size);
    return noErr;
}

OSErr ForkTable::GetPosition(SInt16 refNum, SInt64* position)
{
    const Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    *position = fork->position;
    return noErr;
}

OSErr ForkTable::SetPosition(SInt16 refNum, UInt16 positionMode, SInt64 offset)
{
    Fork* fork = Find(refNum);
    if (!fork)
        return rfNumErr;
    SInt64 position = 0;
    if (const OSErr err = Place(*fork, positionMode, offset, &position))
        return err;
    // A place past the end moves the position to the end and returns eofErr: size 50 and a request
    // for 80 leave the position at 50.
    fork->position = std::min(position, Size(*fork));
    return position > Size(*fork) ? OSErr(eofErr) : OSErr(noErr);
}

OSErr ForkTable::Close(SInt16 refNum)
{
    const auto it = mForks.find(refNum);
    if (it == mForks.end())
        return rfNumErr;
    // The entry is removed even when close fails; the failure is still returned.
    const int status = it->second.fd >= 0 ? close(it->second.fd) : 0;
    mForks.erase(it);
    return status == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

OSErr ForkTable::CopyRange(SInt16 fromRefNum, SInt16 toRefNum, SInt64 offset, UInt32 count)
{
    Fork* from = Find(fromRefNum);
    Fork* to = Find(toRefNum);
    if (!from || !to)
        return rfNumErr;
    // Both forks need descriptors, so resource and link forks give paramErr.
    if (from->fd < 0 || to->fd < 0)
        return paramErr;
    if (!to->writable)
        return wrPermErr;
    // Device pairs where the kernel copy failed are remembered for the rest of the process.
    const std::pair devices{from->item.info.st_dev, to->item.info.st_dev};
    bool inKernel = !mNoKernelCopy.contains(devices);
    const off_t end = offset + count;
    off_t reached = offset;
    for (off_t position = offset; position < end;) {
        // A source without holes is one run of data: no need to ask where its holes are.
        off_t data = from->sparse ? lseek(from->fd, position, SEEK_DATA) : position;
        if (data < 0 && errno != ENXIO)
            return OSErrFromErrno(errno);
        if (data < 0 || data >= end)
            break;
        // The data run ends at the next hole, cut to the range's end; a failed seek takes the run
        // to the end.
        off_t hole = from->sparse ? lseek(from->fd, data, SEEK_HOLE) : end;
        hole = hole < 0 ? end : std::min(hole, end);
        // Source and destination share offsets, so every byte lands at the offset it was read
        // from.
        loff_t in = data;
        loff_t out = data;
        while (in < hole) {
            if (!inKernel) {
                // The buffer path copies the rest of this run in one call, and the loop then moves
                // on to the next run.
                if (const OSErr err = CopyThroughBuffer(from->fd, to->fd, in, hole, &reached))
                    return err;
                break;
            }
            const ssize_t copied = copy_file_range(from->fd, &in, to->fd, &out, std::size_t(hole - in), 0);
            if (copied < 0 && errno == EINTR)
                continue;
            // Between these file systems the kernel copies nothing: asked once, not per file.
            if (copied < 0 && (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS))
                mNoKernelCopy.insert(devices);
            // EINVAL also switches to the buffer but is not remembered for the device pair;
            // `continue` retries the same run that way.
            if (copied < 0 && (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
                inKernel = false;
                continue;
            }
            if (copied < 0)
                return OSErrFromErrno(errno);
            // The source ended early: it shrank while being copied.
            if (copied == 0)
                return eofErr;
            // `reached` follows the end of the last bytes actually written, for the size fix
            // below.
            reached = out;
        }
        position = hole;
    }
    // Holes and zero blocks left out at the end of the range: the size covers them,
    // never cutting what the file holds beyond.
    struct stat info;
    // When the copy ends in a hole or skipped zeros, the destination is lengthened to `end` only
    // if it is shorter. For example, copying 8192 bytes whose last 4096 are zero leaves `reached`
    // at 4096, and the file is extended to 8192.
    if (reached < end && (fstat(to->fd, &info) != 0 || (info.st_size < end && ftruncate(to->fd, end) != 0)))
        return OSErrFromErrno(errno);
    // Both forks' positions are set to the end of the range, as after a read and a write of it.
    from->position = end;
    to->position = end;
    return noErr;
}

namespace {

// Zero blocks are left out of a copy through the buffer: they stay holes, also where
// the source wrote its zeros.
constexpr std::size_t kZeroBlockSize = 4096;

bool IsZero(const char* bytes, std::size_t count)
{
    // A block is all zero when its first byte is 0 and each byte equals the one after it, which
    // memcmp against itself shifted by one checks.
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

OSErr WriteAll(int fd, const char* bytes, std::size_t count, off_t offset)
{
    for (std::size_t done = 0; done < count;) {
        // Writes until every byte is out, retrying after EINTR; any other error ends the write.
        const ssize_t written = pwrite(fd, bytes + done, count - done, offset + off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return OSErrFromErrno(errno);
        done += std::size_t(written);
    }
    return noErr;
}

// `reached` becomes the end of the last bytes written.
OSErr WriteSkippingZeros(int fd, const char* bytes, std::size_t count, off_t offset, off_t* reached)
{
    std::size_t start = 0;
    while (start < count) {
        // Works in 4096-byte blocks counted from the buffer's start. Zero blocks are skipped and
        // each run of nonzero blocks is written at once: for 10000 bytes with bytes 4096 to 8191
        // zero, it writes 0 to 4095, then 8192 to 9999.
        while (start < count && IsZero(bytes + start, std::min(kZeroBlockSize, count - start)))
            start += std::min(kZeroBlockSize, count - start);
        std::size_t end = start;
        while (end < count && !IsZero(bytes + end, std::min(kZeroBlockSize, count - end)))
            end += std::min(kZeroBlockSize, count - end);
        if (end > start) {
            if (const OSErr err = WriteAll(fd, bytes + start, end - start, offset + off_t(start)))
                return err;
            *reached = offset + off_t(end);
        }
        start = end;
    }
    return noErr;
}

} // namespace

OSErr ForkTable::CopyThroughBuffer(int from, int to, off_t start, off_t end, off_t* reached)
{
    // The buffer is made on the first copy that needs it and kept for later ones.
    if (mBuffer.empty())
        mBuffer.resize(kBufferSize);
    for (off_t in = start; in < end;) {
        // Each read takes at most one buffer of data, at the source offset that is written back at
        // the same offset.
        const ssize_t read = pread(from, mBuffer.data(), std::size_t(std::min<off_t>(end - in, off_t(kBufferSize))), in);
        if (read < 0 && errno == EINTR)
            continue;
        // The caller's own reads then name the failure as a read's.
        if (read < 0)
            return paramErr;
        // A source that ends before `end` has shrunk while being copied.
        if (read == 0)
            return eofErr;
        if (const OSErr err = WriteSkippingZeros(to, mBuffer.data(), std::size_t(read), in, reached))
            return err;
        in += read;
    }
    return noErr;
}
