/*
 * Builds the boot menu of a copied system and returns it as GRUB or EXTLINUX configuration text,
 * writing no files itself. Read takes the title from os-release and the kernels found under boot
 * with their initramfs. It gets the kernel options from KernelOptions. Grub and Extlinux then
 * format one entry per kernel in Read's order, each naming the copy's root through RootOption.
 */
#include "tools/UBootMenu.h"

#include <string.h>

#include <algorithm>
#include <sstream>

#include "tools/UTextFile.h"

namespace fs = std::filesystem;

namespace {

// VALUE of a shell assignment line NAME="VALUE" (or 'VALUE', or bare).
std::string AssignedValue(const std::string& text, const std::string& name)
{
    // The last matching line wins, as in a shell. Only leading blanks are removed, and a pair of
    // matching quotes is stripped without handling escapes. For example, `  NAME="My System"`
    // gives My System.
    std::istringstream lines(text);
    std::string value;
    for (std::string line; std::getline(lines, line);) {
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.starts_with(name + "="))
            continue;
        value = line.substr(name.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The initramfs of `version` by the names distributions give it: Debian, Fedora, SUSE.
std::string InitrdOf(const fs::path& volume, const std::string& version)
{
    // The first name that exists wins. The path is returned from the volume's root, like the
    // kernel's path, because the boot loader reads the copy as its root.
    for (const std::string& name : {"initrd.img-" + version, "initramfs-" + version + ".img", "initrd-" + version}) {
        std::error_code error;
        if (fs::is_regular_file(volume / "boot" / name, error))
            return "/boot/" + name;
    }
    return {};
}

// The copy's root as its kernel finds it: by UUID through an initramfs; a kernel
// without one finds only a partition's UUID itself.
std::string RootOption(const KernelStruct& kernel, const VolumeIdentityStruct& copy)
{
    // Without an initramfs, nothing can look up a file system UUID, so PARTUUID is used when there
    // is one; otherwise UUID is used anyway.
    if (kernel.initrd.empty() && !copy.partUuid.empty())
        return "root=PARTUUID=" + copy.partUuid;
    return "root=UUID=" + copy.uuid;
}

std::string Title(const BootMenuStruct& menu, const KernelStruct& kernel)
{
    return menu.title + ", " + kernel.version;
}

// A GRUB word in single quotes, which GRUB ends only at another single quote.
std::string GrubQuoted(const std::string& text)
{
    // Each inner quote closes the word, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

BootMenuStruct UBootMenu::Read(const fs::path& volume)
{
    BootMenuStruct menu;
    std::string release = UTextFile::Read(volume / "etc/os-release");
    if (release.empty())
        release = UTextFile::Read(volume / "usr/lib/os-release");
    menu.title = AssignedValue(release, "PRETTY_NAME");
    if (menu.title.empty())
        menu.title = "Linux";
    std::error_code error;
    // A missing or unreadable boot directory leaves the kernel list empty. Only names that start
    // with "vmlinuz-" and are regular files, or links to them, count.
    for (const auto& entry : fs::directory_iterator(volume / "boot", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("vmlinuz-") && entry.is_regular_file(error)) {
            const std::string version = name.substr(strlen("vmlinuz-"));
            menu.kernels.push_back({version, "/boot/" + name, InitrdOf(volume, version)});
        }
    }
    // strverscmp compares numbers by value, so 6.1.10 sorts before 6.1.9; the newest kernel thus
    // becomes entry 0, which both menus start by default.
    std::sort(menu.kernels.begin(), menu.kernels.end(), [](const KernelStruct& a, const KernelStruct& b) {
        return strverscmp(a.version.c_str(), b.version.c_str()) > 0;
    });
    menu.options = KernelOptions(UTextFile::Read(volume / "etc/kernel/cmdline"), UTextFile::Read(volume / "etc/default/grub"));
    return menu;
}

std::string UBootMenu::KernelOptions(const std::string& kernelCmdline, const std::string& defaultGrub)
{
    // An empty /etc/kernel/cmdline counts as absent; the two GRUB variables are then joined with a
    // space.
    const std::string given = !kernelCmdline.empty() ? kernelCmdline
                                                     : AssignedValue(defaultGrub, "GRUB_CMDLINE_LINUX") + " " +
                                                           AssignedValue(defaultGrub, "GRUB_CMDLINE_LINUX_DEFAULT");
    std::istringstream words(given);
    std::string options;
    bool mode = false;
    for (std::string word; words >> word;) {
        // Dropped because every menu entry supplies its own root.
        if (word.starts_with("root=") || word.starts_with("BOOT_IMAGE="))
            continue;
        mode = mode || word == "ro" || word == "rw";
        options += (options.empty() ? "" : " ") + word;
    }
    // "quiet splash" becomes "ro quiet splash", "rw quiet" stays as it is, and nothing at all
    // becomes "ro".
    return mode ? options : options.empty() ? "ro" : "ro " + options;
}

std::string UBootMenu::GrubEntry(const BootMenuStruct& menu, const KernelStruct& kernel,
                                 const VolumeIdentityStruct& copy, const std::string& id)
{
    // The id is appended as given, without quoting.
    std::string text = "menuentry " + GrubQuoted(Title(menu, kernel)) + (id.empty() ? "" : " --id " + id) + " {\n";
    // Setting root by UUID lets the entry work whichever disk GRUB itself started from.
    text += "\tsearch --no-floppy --fs-uuid --set=root " + copy.uuid + "\n";
    text += "\tlinux " + kernel.kernel + " " + RootOption(kernel, copy) + " " + menu.options + "\n";
    if (!kernel.initrd.empty())
        text += "\tinitrd " + kernel.initrd + "\n";
    return text + "}\n";
}

std::string UBootMenu::Grub(const BootMenuStruct& menu, const VolumeIdentityStruct& copy)
{
    std::string text = "# The copy's kernels, written when the copy was made startable.\n"
                       "set timeout=3\nset default=0\n";
    for (const KernelStruct& kernel : menu.kernels)
        text += GrubEntry(menu, kernel, copy, {});
    return text;
}

std::string UBootMenu::Extlinux(const BootMenuStruct& menu, const VolumeIdentityStruct& copy)
{
    // EXTLINUX counts TIMEOUT in tenths of a second, so this is the same 3 seconds as the GRUB
    // menu.
    std::string text = "# The copy's kernels, written when the copy was made startable.\n"
                       "DEFAULT linux0\nPROMPT 0\nTIMEOUT 30\n";
    for (std::size_t i = 0; i < menu.kernels.size(); ++i) {
        const KernelStruct& kernel = menu.kernels[i];
        text += "\nLABEL linux" + std::to_string(i) + "\n";
        // The title is written unquoted; EXTLINUX takes the rest of the line.
        text += "\tMENU LABEL " + Title(menu, kernel) + "\n";
        text += "\tLINUX " + kernel.kernel + "\n";
        if (!kernel.initrd.empty())
            text += "\tINITRD " + kernel.initrd + "\n";
        text += "\tAPPEND " + RootOption(kernel, copy) + " " + menu.options + "\n";
    }
    return text;
}
