/*
 * Reads and writes an item's extended attributes without following symbolic links. Every kernel
 * call goes through Call, which tries the attribute calls relative to a folder and falls back to
 * the path or descriptor calls. Once the kernel shows it lacks the relative calls, the shared flag
 * sCallsAt turns them off for the rest of the process; UseCallsAt can set that flag either way.
 * ListNames and Get try a small buffer first, ask for the size on ERANGE, and loop until a read
 * fits. ReadOthers and WriteOthers build on them to move every attribute except the Finder
 * information and the resource fork.
 */
#include "platform/ExtendedAttributes.h"

#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/PosixError.h"

namespace ExtendedAttributes {

namespace {

bool Unsupported(int error)
{
    // These errors count as "no such value", not as failures: the attribute is absent, or this
    // item or file system cannot hold it.
    return error == ENODATA || error == ENOTSUP || error == EPERM;
}

bool IsACL(const std::string& name)
{
    return name.starts_with("system.posix_acl_");
}

// The attribute calls relative to a folder, which glibc does not wrap yet.
#ifndef SYS_setxattrat
constexpr long SYS_setxattrat = 463;
constexpr long SYS_getxattrat = 464;
constexpr long SYS_listxattrat = 465;
constexpr long SYS_removexattrat = 466;
#endif

// The kernel's struct xattr_args.
struct XattrArgs {
    // The caller's buffer address as a 64-bit integer, as the kernel expects it whatever the
    // pointer width.
    UInt64 value;
    UInt32 size;
    UInt32 flags;
};
// The size is passed to the kernel alongside the record, so the layout must be exactly the
// kernel's 16 bytes.
static_assert(sizeof(XattrArgs) == 16);

// Until the kernel answers that it lacks them.
std::atomic<bool> sCallsAt{true};

// `at` (a call relative to the item's folder) where the kernel has it, else `byPath`
// on the item's path, or `byFd` on the open item itself.
template <typename At, typename ByPath, typename ByFd>
ssize_t Call(const ItemAt& item, At at, ByPath byPath, ByFd byFd)
{
    // When the item is the held folder itself, the descriptor calls act on that folder; otherwise
    // the calls act on the item's path.
    const auto fallback = [&] { return item.Itself() ? byFd(item.folder) : byPath(item.Path().c_str()); };
    if (!sCallsAt.load(std::memory_order_relaxed))
        return fallback();
    // With an empty name, AT_EMPTY_PATH makes the call act on the folder descriptor itself.
    const ssize_t result = at(AT_SYMLINK_NOFOLLOW | (item.Itself() ? AT_EMPTY_PATH : 0));
    // Only ENOSYS or EPERM can mean that the relative call is missing; a success or any other
    // error is the answer.
    if (result >= 0 || (errno != ENOSYS && errno != EPERM))
        return result;
    // A system call filter may refuse calls it does not know with EPERM, which an
    // attribute call also means: the older call tells which it was.
    const int error = errno;
    const ssize_t older = fallback();
    // The relative call is judged missing on ENOSYS, or when the older call gets past the EPERM.
    // If the older call also gives EPERM, the refusal came from the attribute, and later calls
    // keep trying the relative form.
    if (error == ENOSYS || older >= 0 || errno != EPERM)
        sCallsAt = false;
    return older;
}

ssize_t List(const ItemAt& item, char* list, std::size_t size)
{
    return Call(
        item, [&](unsigned flags) { return syscall(SYS_listxattrat, item.folder, item.name.c_str(), flags, list, size); },
        [&](const char* path) { return llistxattr(path, list, size); },
        [&](int fd) { return flistxattr(fd, list, size); });
}

ssize_t GetValue(const ItemAt& item, const char* name, char* value, std::size_t size)
{
    // A null value with size 0 asks only for the value's size.
    XattrArgs args{UInt64(reinterpret_cast<uintptr_t>(value)), UInt32(size), 0};
    return Call(
        item,
        [&](unsigned flags) { return syscall(SYS_getxattrat, item.folder, item.name.c_str(), flags, name, &args, sizeof args); },
        [&](const char* path) { return lgetxattr(path, name, value, size); },
        [&](int fd) { return fgetxattr(fd, name, value, size); });
}

int SetValue(const ItemAt& item, const char* name, const std::string& value)
{
    XattrArgs args{UInt64(reinterpret_cast<uintptr_t>(value.data())), UInt32(value.size()), 0};
    return int(Call(
        item,
        [&](unsigned flags) { return syscall(SYS_setxattrat, item.folder, item.name.c_str(), flags, name, &args, sizeof args); },
        [&](const char* path) { return lsetxattr(path, name, value.data(), value.size(), 0); },
        [&](int fd) { return fsetxattr(fd, name, value.data(), value.size(), 0); }));
}

int Remove(const ItemAt& item, const char* name)
{
    return int(Call(
        item, [&](unsigned flags) { return syscall(SYS_removexattrat, item.folder, item.name.c_str(), flags, name); },
        [&](const char* path) { return lremovexattr(path, name); }, [&](int fd) { return fremovexattr(fd, name); }));
}

} // namespace

bool IsOther(const std::string& name)
{
    return name != kFinderInfo && name != kResourceFork;
}

OSErr ListNames(const ItemAt& item, std::vector<std::string>* names)
{
    names->clear();
    // Most items' names fit a small buffer: one call.
    std::string buffer(1024, '\0');
    for (;;) {
        const ssize_t read = List(item, buffer.data(), buffer.size());
        if (read >= 0) {
            buffer.resize(std::size_t(read));
            break;
        }
        if (errno != ERANGE)
            return errno == ENOTSUP ? OSErr(noErr) : OSErrFromErrno(errno);
        // A size of 0 would ask for the size again: the names were removed meanwhile.
        const ssize_t size = List(item, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? OSErr(noErr) : OSErrFromErrno(errno);
        // The size can grow again before the next read, so the loop retries until a read fits.
        buffer.resize(std::size_t(size));
        if (size == 0)
            break;
    }
    // The kernel returns names each ended by a NUL: "user.a\0user.b\0" gives "user.a" and
    // "user.b". A last name without a NUL runs to the buffer's end.
    for (std::size_t start = 0; start < buffer.size();) {
        const std::size_t end = buffer.find('\0', start);
        names->push_back(buffer.substr(start, end - start));
        start = end == std::string::npos ? buffer.size() : end + 1;
    }
    return noErr;
}

OSErr Get(const ItemAt& item, const char* name, std::optional<std::string>* value)
{
    value->reset();
    // Most values (the Finder information among them) fit a small buffer: one call.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t read = GetValue(item, name, buffer.data(), buffer.size());
        if (read >= 0) {
            buffer.resize(std::size_t(read));
            *value = std::move(buffer);
            return noErr;
        }
        if (errno != ERANGE)
            return Unsupported(errno) ? OSErr(noErr) : OSErrFromErrno(errno);
        const ssize_t size = GetValue(item, name, nullptr, 0);
        if (size < 0)
            return Unsupported(errno) ? OSErr(noErr) : OSErrFromErrno(errno);
        // For example, a 300-byte value fails in 256 bytes with ERANGE; the size call answers 300
        // and the next read fits.
        buffer.resize(std::size_t(size));
    }
}

OSErr Set(const ItemAt& item, const char* name, const std::optional<std::string>& value)
{
    if (!value) {
        // Removing an absent attribute fails with ENODATA, which counts as done.
        if (Remove(item, name) != 0 && !Unsupported(errno))
            return OSErrFromErrno(errno);
        return noErr;
    }
    if (SetValue(item, name, *value) == 0)
        return noErr;
    // The kernel says "no space" or "too big" when a value exceeds what one attribute may hold.
    if (errno == ENOSPC || errno == E2BIG)
        return fsDataTooBigErr;
    return OSErrFromErrno(errno);
}

UInt64 SizeOf(const ItemAt& item, const char* name)
{
    const ssize_t size = GetValue(item, name, nullptr, 0);
    // An absent attribute and a failed call both give 0.
    return size < 0 ? 0 : UInt64(size);
}

OSErr ReadOthers(const ItemAt& item, std::vector<ExtendedAttribute>* attributes)
{
    attributes->clear();
    std::vector<std::string> names;
    if (const OSErr err = ListNames(item, &names))
        return err;
    // ACL names move to the end, and the other names keep their order, so ACLs come last in the
    // result.
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return !IsACL(name); });
    for (const std::string& name : names) {
        if (!IsOther(name))
            continue;
        std::optional<std::string> value;
        if (const OSErr err = Get(item, name.c_str(), &value))
            return err;
        // A value that vanished between listing and reading is left out.
        if (value)
            attributes->push_back(ExtendedAttribute{name, std::move(*value)});
    }
    return noErr;
}

OSErr WriteOthers(const ItemAt& item, const std::vector<ExtendedAttribute>& attributes)
{
    std::vector<std::string> present;
    if (const OSErr err = ListNames(item, &present))
        return err;
    OSErr result = noErr;
    // The first pass removes each other attribute not in `attributes`. The first error is kept and
    // later removals still run.
    for (const std::string& name : present) {
        const bool kept = std::any_of(attributes.begin(), attributes.end(),
                                      [&](const ExtendedAttribute& attribute) { return attribute.name == name; });
        if (IsOther(name) && !kept) {
            if (const OSErr err = Set(item, name.c_str(), std::nullopt); err && !result)
                result = err;
        }
    }
    for (const ExtendedAttribute& attribute : attributes) {
        // Every given attribute is written in its order. ENOTSUP is passed over, so a file system
        // without attributes is left as it is.
        if (SetValue(item, attribute.name.c_str(), attribute.value) != 0 &&
            errno != ENOTSUP && !result)
            result = errno == ENOSPC || errno == E2BIG ? OSErr(fsDataTooBigErr) : OSErrFromErrno(errno);
    }
    return result;
}

void UseCallsAt(bool use)
{
    sCallsAt = use;
}

} // namespace ExtendedAttributes
