#include "platform/HeldFolder.h"

#include <unistd.h>

HeldFolder::HeldFolder(int fd)
    : mFd(fd), mPath("/proc/self/fd/" + std::to_string(fd))
{
}

// An O_PATH descriptor holds no data to flush: its close cannot lose anything.
HeldFolder::~HeldFolder()
{
    close(mFd);
}

std::string HeldFolder::PathOf(const std::string& name) const
{
    return name.empty() ? mPath : mPath + "/" + name;
}
