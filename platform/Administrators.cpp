/*
 * Decides whether the process counts as an administrator: root, or a member of the first of
 * several group names that exists, by its real, effective or supplementary groups.
 */
#include "platform/Administrators.h"

#include <grp.h>
#include <unistd.h>

#include <vector>

std::optional<gid_t> AdministratorsGroup()
{
    // Order matters: the first group found is the only one checked, even if the caller belongs to
    // a later one.
    for (const char* name : {"sudo", "wheel", "admin"}) {
        if (const struct group* entry = getgrnam(name))
            return entry->gr_gid;
    }
    return std::nullopt;
}

Boolean CallerIsAdministrator()
{
    if (getuid() == 0)
        return true;
    const std::optional<gid_t> administrators = AdministratorsGroup();
    if (!administrators)
        return false;
    if (getgid() == *administrators || getegid() == *administrators)
        return true;
    // A call with zero asks only for the count, which sizes the buffer for the second call.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int read = getgroups(count, groups.data());
    // Only the `read` entries returned are examined, in case the list changed between the two
    // calls.
    for (int i = 0; i < read; ++i) {
        if (groups[std::size_t(i)] == *administrators)
            return true;
    }
    return false;
}
