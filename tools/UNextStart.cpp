/*
 * Points the machine's next start, and only that one, at the disk holding a mounted volume,
 * returning an empty string on success or the reason otherwise. Set tries the UEFI firmware first
 * and falls back to GRUB. The firmware path finds the disk's EFI system partition and the
 * efibootmgr entry naming that partition's GUID. If there is no such entry, it creates one and
 * looks again, then sets BootNext to it. The GRUB path writes an entry between fixed markers into
 * custom.cfg, replacing any block an earlier run left, and sets next_entry in grubenv to that
 * entry's id.
 */
#include "tools/UNextStart.h"

#include <strings.h>

#include <sstream>
#include <vector>

#include "platform/LinuxSystem.h"
#include "tools/UBlockDevices.h"
#include "tools/UBootLoader.h"
#include "tools/UBootMenu.h"
#include "tools/UTextFile.h"
#include "tools/UToolProcess.h"

namespace fs = std::filesystem;

namespace {

// Both markers end with a line end, so the block fills whole lines, and a later run can find and
// cut out the earlier block instead of adding a second one.
constexpr const char* kBlockStart = "### bless: the next start\n";
constexpr const char* kBlockEnd = "### end of bless: the next start\n";
constexpr const char* kRemovableLoader = "\\EFI\\BOOT\\BOOTX64.EFI";

// The number ("0003") of the firmware's boot entry on the partition `partUuid`.
std::string BootEntryOn(const std::string& partUuid, std::string* failed)
{
    std::string listing;
    // With -v each entry line also shows its device path, which is where the partition GUID
    // appears.
    const int status = UToolProcess::Run({"efibootmgr", "-v"}, &listing);
    if (status != 0) {
        *failed = status == UToolProcess::kNotFound ? "efibootmgr is not installed on this machine"
                                                    : "efibootmgr failed: " + listing;
        return {};
    }
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // Keeps lines of the form "Boot0003* label ...": at least nine characters, with a hex
        // digit after "Boot", which sets aside lines such as BootOrder.
        if (line.size() < 9 || !line.starts_with("Boot") || !isxdigit(static_cast<unsigned char>(line[4])))
            continue;
        // The GUID is compared without regard to case, so upper- and lower-case spellings both
        // match. On a match, characters 4 to 7 are the entry number, e.g. "0003" from "Boot0003*
        // ...".
        for (std::size_t at = 0; at + partUuid.size() <= line.size(); ++at) {
            if (strncasecmp(line.c_str() + at, partUuid.c_str(), partUuid.size()) == 0)
                return line.substr(4, 4);
        }
    }
    // An empty result with `failed` still empty means efibootmgr ran but no entry names the
    // partition; ThroughFirmware relies on this to decide whether to create one.
    return {};
}

std::string ThroughFirmware(const fs::path& volume)
{
    std::error_code error;
    // The kernel exposes /sys/firmware/efi only when the machine was started through UEFI.
    if (!fs::exists("/sys/firmware/efi", error))
        return "this machine does not start through UEFI";
    const std::string disk = UBlockDevices::DiskOf(UBlockDevices::MountedDevice(volume.string()));
    // When the volume's device maps to no disk, the partition lookup is skipped and the empty ESP
    // gives the refusal below.
    const std::string esp = disk.empty() ? std::string() : UBootLoader::EfiSystemPartition(disk);
    if (esp.empty())
        return volume.string() + " lies on no disk with an EFI system partition";
    const std::string partUuid = UBlockDevices::Identity(esp).partUuid;
    std::string failed;
    std::string entry = BootEntryOn(partUuid, &failed);
    // A new entry is made only when the listing worked but held no entry for the partition; a
    // failed efibootmgr run goes straight to the error below.
    if (entry.empty() && failed.empty()) {
        unsigned number = 0;
        // The ESP's partition number on its disk, which efibootmgr --part needs; it stays 0 when
        // no listed partition has the ESP's device.
        for (const PartitionStruct& partition : UBlockDevices::Partitions(disk)) {
            if (partition.device == esp)
                number = partition.number;
        }
        std::string output;
        // --create-only adds the entry without putting it in the boot order, and the loader is the
        // removable-media path on the ESP.
        if (UToolProcess::Run({"efibootmgr", "--create-only", "--disk", disk, "--part", std::to_string(number),
                               "--loader", kRemovableLoader, "--label", "Varno copy on " + disk},
                              &output) != 0)
            return "efibootmgr could not make a boot entry for " + disk + ": " + output;
        // Listed again to learn the number the firmware gave the new entry.
        entry = BootEntryOn(partUuid, &failed);
    }
    if (entry.empty())
        return failed.empty() ? "the firmware shows no boot entry for " + esp : failed;
    std::string output;
    // BootNext is used for the next start only; the boot order itself is not changed.
    if (UToolProcess::Run({"efibootmgr", "--bootnext", entry}, &output) != 0)
        return "efibootmgr could not set the next start: " + output;
    return {};
}

// `text` without the block an earlier run wrote, and with `block` at its end.
std::string WithBlock(const std::string& text, const std::string& block)
{
    std::string result = text;
    const std::size_t start = result.find(kBlockStart);
    // The end marker is searched for only after the start marker. With a start marker but no end
    // marker, nothing is cut and a fresh block is still appended.
    const std::size_t end = start == std::string::npos ? start : result.find(kBlockEnd, start);
    if (end != std::string::npos)
        result.erase(start, end + std::string(kBlockEnd).size() - start);
    // Gives the old text a closing line end, so the start marker always begins a line of its own.
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    return result + kBlockStart + block + kBlockEnd;
}

} // namespace

std::string UNextStart::ThroughGrub(const fs::path& grubFolder, const fs::path& volume)
{
    // Read gives empty text for a missing file, so a missing or empty grub.cfg both take this
    // branch.
    const std::string config = UTextFile::Read(grubFolder / "grub.cfg");
    if (config.empty())
        return "the running system starts without GRUB (no " + (grubFolder / "grub.cfg").string() + ")";
    // The only check is that grub.cfg mentions custom.cfg somewhere in its text.
    if (config.find("custom.cfg") == std::string::npos)
        return "the running system's GRUB reads no custom.cfg";
    if (!HoldsLinuxSystem(volume.string()))
        return volume.string() + " holds no Linux system for GRUB to start";
    const std::string device = UBlockDevices::MountedDevice(volume.string());
    const VolumeIdentityStruct copy = UBlockDevices::Identity(device);
    const BootMenuStruct menu = UBootMenu::Read(volume);
    // The entry starts the first of the menu's kernels and finds the root by the copy's file
    // system UUID, so all three are needed.
    if (device.empty() || copy.uuid.empty() || menu.kernels.empty())
        return volume.string() + " has no file system UUID or no kernel for GRUB to start";
    const fs::path custom = grubFolder / "custom.cfg";
    // Replace keeps the first custom.cfg beside it as a backup and swaps in the new file whole.
    if (std::string failed = UTextFile::Replace(
            custom, WithBlock(UTextFile::Read(custom), UBootMenu::GrubEntry(menu, menu.kernels.front(), copy, kGrubEntryId)));
        !failed.empty())
        return failed;
    std::string output;
    // next_entry names the entry by kGrubEntryId, the same id the block's entry is given.
    const int status = UToolProcess::Run(
        {"grub-editenv", (grubFolder / "grubenv").string(), "set", std::string("next_entry=") + kGrubEntryId}, &output);
    if (status == UToolProcess::kNotFound)
        return "grub-editenv is not installed on this machine";
    return status == 0 ? std::string() : "grub-editenv failed: " + output;
}

std::string UNextStart::Set(const fs::path& volume)
{
    // GRUB is tried only when the firmware way failed; when both fail, both reasons are joined,
    // firmware first, separated by "; ".
    const std::string firmware = ThroughFirmware(volume);
    if (firmware.empty())
        return {};
    const std::string grub = ThroughGrub("/boot/grub", volume);
    if (grub.empty())
        return {};
    return "the machine cannot be told to start from " + volume.string() + " next: " + firmware + "; " + grub;
}
