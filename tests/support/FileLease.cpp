#include "tests/support/FileLease.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testsupport {

FileLease::FileLease(const std::filesystem::path& path)
{
    // The kernel tells a lease holder of an opener with SIGIO, which would end the test.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &mOldSigio);
    mDescriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (mDescriptor < 0 || fcntl(mDescriptor, F_SETLEASE, F_WRLCK) != 0) {
        if (mDescriptor >= 0)
            close(mDescriptor);
        sigaction(SIGIO, &mOldSigio, nullptr);
        throw std::runtime_error("no write lease on " + path.string());
    }
}

FileLease::~FileLease()
{
    Release();
    sigaction(SIGIO, &mOldSigio, nullptr);
}

bool FileLease::OpenerWaiting() const
{
    // While an opener waits, the lease reports the type it is being broken to.
    return fcntl(mDescriptor, F_GETLEASE) != F_WRLCK;
}

bool FileLease::WaitForOpener(std::chrono::milliseconds timeout)
{
    return WaitUntil([this] { return OpenerWaiting(); }, timeout);
}

void FileLease::Release()
{
    if (mDescriptor < 0)
        return;
    fcntl(mDescriptor, F_SETLEASE, F_UNLCK);
    close(mDescriptor);
    mDescriptor = -1;
}

} // namespace testsupport
