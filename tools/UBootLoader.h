#pragma once
// Installs a boot loader for a copied Linux system on the disk that holds it, from
// this machine's GRUB and EXTLINUX files. GRUB's images are made with grub-mkimage
// and written by us rather than by grub-install, which needs udev to find where a
// partition starts: core.img goes into the gap before the first partition of an MBR
// disk or into the BIOS boot partition of a GPT disk, and boot.img, pointing at it,
// into the first sector, whose partition table is kept. Every failure comes back as
// its reason (empty on success).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct EmbeddingAreaStruct {
    std::uint64_t start;   // 512-byte sector
    std::uint64_t sectors; // room from there
};

class UBootLoader {
public:
    // Where GRUB's core image can live on `disk` (with a partition table `table`).
    static std::optional<EmbeddingAreaStruct> EmbeddingArea(const std::string& disk, const std::string& table);
    // The disk's EFI system partition; empty when it has none.
    static std::string EfiSystemPartition(const std::string& disk);

    // `volume` is the copy's mount point, `fsType` its file system and `uuid` its UUID.
    static std::string InstallGrubBios(const std::string& disk, const EmbeddingAreaStruct& area,
                                       const std::filesystem::path& volume, const std::string& fsType,
                                       const std::string& uuid);
    // GRUB as the removable-media loader of `esp` (EFI/BOOT/BOOTX64.EFI), which firmware
    // starts without an entry of its own in its boot variables.
    static std::string InstallGrubEfi(const std::string& esp, const std::filesystem::path& volume,
                                      const std::string& fsType, const std::string& uuid);
    // EXTLINUX into the file system at `volume` (a disk without partitions).
    static std::string InstallExtlinux(const std::filesystem::path& volume);
};
