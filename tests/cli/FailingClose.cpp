// Preloaded into varno-cli by the tests: a close of a file open for writing whose size
// is VARNO_FAIL_CLOSE_SIZE bytes closes it and then fails with EIO, as a close on a
// network volume does when the data did not reach the server. Local file systems
// never fail a close, so this is the one way to make the program meet such a close.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    using Close = int (*)(int);
    static const Close realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    static const char* const failingSize = std::getenv("VARNO_FAIL_CLOSE_SIZE");
    const int flags = fcntl(fd, F_GETFL);
    struct stat status;
    const bool fails = failingSize && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &status) == 0 &&
                       S_ISREG(status.st_mode) && status.st_size == std::atoll(failingSize);
    const int result = realClose(fd);
    if (result != 0 || !fails)
        return result;
    errno = EIO;
    return -1;
}
