#pragma once
// Who may act as root: root itself and the members of the administrators' group (the
// first of "sudo", "wheel", "admin" that the machine has). Judged on the process's
// own credentials, which is what the kernel trusts, not on the group database.

#include <sys/types.h>

#include <optional>

#include "platform/MacTypes.h"

// The administrators' group of the Parts (disk images, disc volumes) is the machine's.
constexpr gid_t kMacAdministratorsGroup = 80;

// The first of "sudo", "wheel", "admin" that the machine has.
std::optional<gid_t> AdministratorsGroup();

Boolean CallerIsAdministrator();
