#pragma once
// What `bless -mount PATH -setBoot` does on Linux: the machine starts from the disk that
// holds PATH at its next start only, and as before after that. On a UEFI machine
// through the firmware's BootNext, with a boot entry for that disk's EFI system
// partition (made, outside the boot order, when there is none); otherwise through the
// running system's GRUB: an entry for the copy's newest kernel in its custom.cfg, and
// next_entry in its environment block, as grub-reboot sets it.

#include <filesystem>
#include <string>

class UNextStart {
public:
    static constexpr const char* kGrubEntryId = "varno-next-start";

    // Empty on success, else why neither way could be taken.
    static std::string Set(const std::filesystem::path& volume);
    // Through the GRUB whose configuration lies in `grubFolder`.
    static std::string ThroughGrub(const std::filesystem::path& grubFolder, const std::filesystem::path& volume);
};
