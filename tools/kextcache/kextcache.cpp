// kextcache: rebuilds what a copied system needs to load its kernel modules: the
// module dependency files of every kernel of the volume, with `depmod -b`.
//   kextcache -K VOLUME/mach_kernel [-L -N -S] -m CACHE EXTENSIONS
// The volume is the -K argument without its "/mach_kernel". A volume without kernel
// modules, or a machine without depmod, needs nothing: exit status 0. Exit status 1
// for a command line it does not know, 2 when depmod failed for a kernel. The copy's
// initramfs is left as it is: those of Debian and Fedora find the root by the UUID
// that bless's boot menu gives them, and a kernel without one is given the root's
// partition UUID, which the kernel finds by itself.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/UToolProcess.h"

namespace {

constexpr std::string_view kKernelSuffix = "/mach_kernel";

int Usage()
{
    std::fprintf(stderr, "usage: kextcache -K VOLUME/mach_kernel [-L] [-N] [-S] -m CACHE EXTENSIONS\n");
    return 1;
}

// depmod's exit status for one kernel version; 0 when there is no depmod to run.
int Depmod(const std::filesystem::path& root, const std::string& version)
{
    const int status = UToolProcess::Run({"depmod", "-b", root.string(), version});
    return status == UToolProcess::kNotFound ? 0 : status;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string kernel;
    bool cache = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-K" && i + 1 < arguments.size())
            kernel = arguments[++i];
        else if (arguments[i] == "-m" && i + 1 < arguments.size())
            cache = !arguments[++i].empty();
        else if (arguments[i] != "-L" && arguments[i] != "-N" && arguments[i] != "-S" && i + 1 != arguments.size())
            return Usage();
    }
    if (!cache || !kernel.ends_with(kKernelSuffix))
        return Usage();
    const std::filesystem::path root =
        kernel.size() == kKernelSuffix.size() ? std::filesystem::path("/")
                                              : std::filesystem::path(kernel.substr(0, kernel.size() - kKernelSuffix.size()));

    int result = 0;
    std::error_code error;
    for (const char* modules : {"lib/modules", "usr/lib/modules"}) {
        const std::filesystem::path folder = root / modules;
        // With a merged /usr, lib/modules is usr/lib/modules: each kernel once.
        if (std::filesystem::is_symlink(root / "lib", error) && modules[0] == 'l')
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_directory(error) && Depmod(root, entry.path().filename().string()) != 0)
                result = 2;
        }
    }
    return result;
}
