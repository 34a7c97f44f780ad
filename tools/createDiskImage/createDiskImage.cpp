// com.qor.createDiskImage: creates an empty disk image with hdiutil for Varno.
//   com.qor.createDiskImage MEGABYTES VOLUMENAME PATH UID GID
// UID "0" asks for the volume's root to belong to UID:GID; any other text leaves
// ownership alone. Varno makes the tool set-uid root, so it serves only a real user
// who is root or an administrator, and only in a folder where that user may create
// files. hdiutil never replaces an existing file. Results, the exit status being
// their low 8 bits:
//    0  hdiutil ran (its own status is not examined)
//   -1  fewer than five arguments
//   -2  hdiutil could not be started
//   -3  the wait returned something other than hdiutil
//   -4  the real user is not an administrator
//   -5  the real user may not create files in the image's folder

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Administrators.h"
#include "platform/SystemCommands.h"

namespace {

constexpr int kBadArguments = -1;
constexpr int kCannotFork = -2;
constexpr int kOtherChild = -3;
constexpr int kNotAdministrator = -4;
constexpr int kFolderRefused = -5;

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: com.qor.createDiskImage MEGABYTES VOLUMENAME PATH UID GID\n");
        return kBadArguments;
    }
    if (!CallerIsAdministrator()) {
        std::fprintf(stderr, "com.qor.createDiskImage: refused: only root or an administrator may create disk images\n");
        return kNotAdministrator;
    }
    // access() judges by the real user, not by the root we run as.
    const std::filesystem::path image(argv[3]);
    const std::filesystem::path folder = image.has_parent_path() ? image.parent_path() : std::filesystem::path(".");
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "com.qor.createDiskImage: refused: %s: %s\n", folder.c_str(), std::strerror(errno));
        return kFolderRefused;
    }
    // Nothing of the caller's environment reaches the programs run as root.
    clearenv();
    setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);

    const pid_t child = argv[4][0] == '0'
                            ? StartCommandLine({"/usr/bin/hdiutil", "create", "-uid", argv[4], "-gid", argv[5], "-megabytes",
                                                argv[1], "-fs", "HFS+", "-volname", argv[2], argv[3]})
                            : StartCommandLine({"/usr/bin/hdiutil", "create", "-megabytes", argv[1], "-fs", "HFS+",
                                                "-volname", argv[2], argv[3]});
    if (child < 0)
        return kCannotFork;
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    return waited == child ? 0 : kOtherChild;
}
