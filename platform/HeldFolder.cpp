#include "platform/HeldFolder.h"

#include <unistd.h>

std::string ItemAt::Path() const
{
    if (folder == AT_FDCWD)
        return name;
    const std::string held = "/proc/self/fd/" + std::to_string(folder);
    return name.empty() ? held : held + "/" + name;
}

HeldFolder::HeldFolder(int fd)
    : mFd(fd)
{
}

// An O_PATH descriptor holds no data to flush: its close cannot lose anything.
HeldFolder::~HeldFolder()
{
    close(mFd);
}
