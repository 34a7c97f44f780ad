/*
 * Looks for os-release in either usual place, then for a kernel image, with errors swallowed.
 */
#include "platform/LinuxSystem.h"

#include <filesystem>

bool HoldsLinuxSystem(const std::string& root)
{
    namespace fs = std::filesystem;
    const fs::path volume(root);
    std::error_code error;
    if (!fs::exists(volume / "etc/os-release", error) && !fs::exists(volume / "usr/lib/os-release", error))
        return false;
    if (fs::exists(volume / "vmlinuz", error))
        return true;
    // An unreadable or missing boot folder yields no entries, so the answer is false.
    for (const auto& entry : fs::directory_iterator(volume / "boot", error)) {
        if (entry.path().filename().string().starts_with("vmlinuz"))
            return true;
    }
    return false;
}
