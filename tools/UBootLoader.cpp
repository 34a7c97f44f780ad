/*
 * Installs a boot loader onto the disk and file system that hold a copied system: GRUB for BIOS,
 * GRUB for UEFI, or EXTLINUX. For BIOS, EmbeddingArea picks the sectors for core.img.
 * InstallGrubBios then copies GRUB's modules into the copy and builds core.img with grub-mkimage
 * through MakeImage. It patches core.img's block list and boot.img's pointers, then writes both to
 * the raw disk. For UEFI, EfiSystemPartition finds the partition, and InstallGrubEfi builds
 * BOOTX64.EFI the same way and places it with mtools. The install methods return the first
 * failure's reason, or an empty string on success.
 */
#include "tools/UBootLoader.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/UBlockDevices.h"
#include "tools/UToolProcess.h"

namespace fs = std::filesystem;

namespace {

// Its per-platform subdirectories (i386-pc, x86_64-efi) hold the modules and boot.img; MissingGrub
// treats a missing platform directory as GRUB not being installed.
constexpr const char* kGrubLibrary = "/usr/lib/grub";
// Compared as is with PartitionStruct::type, so these GUIDs must stay in lower case to match.
constexpr const char* kBiosBootType = "21686148-6449-6e6f-744e-656564454649";
constexpr const char* kEfiSystemType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
constexpr const char* kEfiSystemMbrType = "0xef";
// Every disk offset here is counted in these sectors, which is why InstallGrubBios refuses disks
// whose logical sector has another size.
constexpr std::uint64_t kSector = 512;

// boot.img: where it reads core.img's first sector from, and the jump that distrusts
// the drive number the BIOS gives (wrong only for floppies).
constexpr std::size_t kKernelSector = 0x5C;
constexpr std::size_t kDriveCheck = 0x66;
// The first sector's disk signature and partition table, which stay the disk's own.
constexpr std::size_t kDiskSignature = 0x1B8;
// Every byte from kDiskSignature up to this offset is taken from the disk, so the partition table
// survives the new boot sector.
constexpr std::size_t kBootSignature = 0x1FE;
// core.img's first sector lists where the rest of it lies: start, count, segment.
constexpr std::size_t kBlockList = 0x1F4;
constexpr std::uint16_t kCoreSegment = 0x820;

// Must be called straight after the failing call, before anything else can change errno.
std::string Why(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Stores the low `size` bytes of `value`, lowest byte first; the caller must keep at + size inside
// `bytes`. For example, 0x0820 with size 2 stores 0x20 and then 0x08.
void PutLittleEndian(std::vector<char>& bytes, std::size_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// A file that cannot be opened gives an empty vector, which the size check in InstallGrubBios
// reports as damaged images.
std::vector<char> ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// GRUB's module that reads the copy's file system; empty when GRUB has none.
std::string FileSystemModule(const std::string& fsType)
{
    // GRUB's ext2 module reads all three of these.
    if (fsType == "ext2" || fsType == "ext3" || fsType == "ext4")
        return "ext2";
    if (fsType == "btrfs" || fsType == "xfs" || fsType == "f2fs")
        return fsType;
    if (fsType == "vfat")
        return "fat";
    return {};
}

// The GRUB modules of `platform` into the copy's boot/grub, where the core image
// loads them from; they must be those the image was made from.
std::string CopyModules(const std::string& platform, const fs::path& volume)
{
    const fs::path from = fs::path(kGrubLibrary) / platform;
    const fs::path to = volume / "boot/grub" / platform;
    std::error_code error;
    fs::create_directories(to, error);
    // A source directory that cannot be read sets `error` too, so it is reported instead of
    // copying nothing. Only .mod and .lst files are copied, and the first copy that fails ends the
    // loop with its error.
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const std::string extension = entry.path().extension().string();
        if ((extension == ".mod" || extension == ".lst") &&
            !fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, error))
            break;
    }
    return error ? "cannot copy GRUB's modules into " + to.string() + ": " + error.message() : std::string();
}

// A GRUB image that finds the copy by its UUID and reads boot/grub/grub.cfg there.
std::string MakeImage(const std::string& platform, const fs::path& output, std::vector<std::string> modules,
                      const std::string& uuid)
{
    // mkstemp replaces the X's in place, so afterwards `early` names the file; it must therefore
    // be a writable array.
    char early[] = "/tmp/varno-grub-XXXXXX";
    const int fd = mkstemp(early);
    if (fd < 0)
        return Why("cannot write GRUB's first configuration");
    // The configuration built into the image finds the copy by UUID, then takes its modules and
    // grub.cfg from that volume's boot/grub.
    const std::string text = "search --no-floppy --fs-uuid --set=root " + uuid + "\nset prefix=($root)/boot/grub\n";
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    const bool closed = close(fd) == 0;
    std::vector<std::string> command = {"grub-mkimage", "-O", platform, "-d", (fs::path(kGrubLibrary) / platform).string(),
                                        "-o", output.string(), "-c", early, "-p", "/boot/grub"};
    command.insert(command.end(), modules.begin(), modules.end());
    std::string messages;
    // grub-mkimage runs only when the whole file was written and closed; -1 marks a run that was
    // skipped.
    const int status = written && closed ? UToolProcess::Run(command, &messages) : -1;
    // The temporary file is removed on every path once grub-mkimage is done with it.
    unlink(early);
    if (!written || !closed)
        return "cannot write GRUB's first configuration";
    return status == 0 ? std::string() : "grub-mkimage failed: " + messages;
}

std::string MissingGrub(const std::string& platform, const char* package)
{
    std::error_code error;
    if (fs::is_directory(fs::path(kGrubLibrary) / platform, error))
        return {};
    return std::string("GRUB for ") + platform + " is not installed on this machine (package " + package + ")";
}

std::string WriteAll(int fd, const std::vector<char>& bytes, std::uint64_t offset, const std::string& disk)
{
    std::size_t done = 0;
    // Loops until every byte is out, carrying on after short writes and retrying on EINTR; a write
    // of zero bytes counts as failure so the loop cannot spin.
    while (done < bytes.size()) {
        const ssize_t wrote = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return Why("cannot write to " + disk);
        done += std::size_t(wrote);
    }
    return {};
}

} // namespace

// On GPT this is the first BIOS boot partition; on dos it is the gap from sector 1 up to the
// lowest partition start. For example, partitions at 2048 and 411648 give {1, 2047}. Any other
// table, or no partitions, gives nullopt.
std::optional<EmbeddingAreaStruct> UBootLoader::EmbeddingArea(const std::string& disk, const std::string& table)
{
    const std::vector<PartitionStruct> partitions = UBlockDevices::Partitions(disk);
    if (table == "gpt") {
        for (const PartitionStruct& partition : partitions) {
            if (partition.type == kBiosBootType)
                return EmbeddingAreaStruct{partition.start, partition.size};
        }
        return std::nullopt;
    }
    if (table != "dos" || partitions.empty())
        return std::nullopt;
    // The lowest start is searched for, without relying on the order in which partitions are
    // listed.
    std::uint64_t first = partitions.front().start;
    for (const PartitionStruct& partition : partitions)
        first = std::min(first, partition.start);
    // A partition that starts at sector 0 or 1 leaves no gap, so the area has 0 sectors and every
    // core image is then too big.
    return EmbeddingAreaStruct{1, first > 1 ? first - 1 : 0};
}

std::string UBootLoader::EfiSystemPartition(const std::string& disk)
{
    for (const PartitionStruct& partition : UBlockDevices::Partitions(disk)) {
        // The first partition of either type wins; the MBR type is compared too, so dos disks
        // qualify.
        if (partition.type == kEfiSystemType || partition.type == kEfiSystemMbrType)
            return partition.device;
    }
    return {};
}

std::string UBootLoader::InstallGrubBios(const std::string& disk, const EmbeddingAreaStruct& area,
                                         const fs::path& volume, const std::string& fsType, const std::string& uuid)
{
    if (std::string missing = MissingGrub("i386-pc", "grub-pc-bin"); !missing.empty())
        return missing;
    // The one place that writes to a disk outside a file system: never the running system's.
    if (UBlockDevices::RunningSystemDisks().contains(disk))
        return disk + " holds the running system";
    // The block list and the sector pointer below count in 512-byte units, which only match the
    // disk when its sectors are that size.
    if (UBlockDevices::LogicalSectorSize(disk) != kSector)
        return "GRUB for BIOS needs 512-byte sectors, which " + disk + " does not have";
    const std::string module = FileSystemModule(fsType);
    if (module.empty())
        return "GRUB cannot read a " + fsType + " file system";
    if (std::string failed = CopyModules("i386-pc", volume); !failed.empty())
        return failed;
    const fs::path coreFile = volume / "boot/grub/i386-pc/core.img";
    if (std::string failed = MakeImage("i386-pc", coreFile, {"biosdisk", "part_msdos", "part_gpt", module, "search"}, uuid);
        !failed.empty())
        return failed;

    std::vector<char> core = ReadBytes(coreFile);
    std::vector<char> boot = ReadBytes(fs::path(kGrubLibrary) / "i386-pc/boot.img");
    if (core.size() < kSector || boot.size() != kSector)
        return "GRUB's boot images are damaged";
    // Rounded up: a 30000-byte core.img needs 59 sectors.
    const std::uint64_t sectors = (core.size() + kSector - 1) / kSector;
    if (sectors > area.sectors)
        return "no room for the boot loader on " + disk + ": GRUB needs " + std::to_string(sectors) +
               " sectors before the first partition (or a BIOS boot partition), the disk has " +
               std::to_string(area.sectors);
    // Zero padding makes the last sector written a whole one.
    core.resize(sectors * kSector, 0);
    // boot.img loads only core.img's first sector, at area.start; that sector's block list then
    // names the other sectors - 1 sectors, from area.start + 1. For 59 sectors at start 1, this
    // gives start 2 and count 58, loaded at kCoreSegment.
    PutLittleEndian(core, kBlockList, area.start + 1, 8);
    PutLittleEndian(core, kBlockList + 8, sectors - 1, 2);
    PutLittleEndian(core, kBlockList + 10, kCoreSegment, 2);

    const int fd = open(disk.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return Why("cannot open " + disk);
    std::vector<char> first(kSector);
    std::string failed;
    // If the read fails, `first` stays zeroed and is still copied below, but `failed` is set, so
    // nothing is written.
    if (pread(fd, first.data(), kSector, 0) != ssize_t(kSector))
        failed = Why("cannot read the first sector of " + disk);
    // Keeps the disk's own signature and partition table in the new boot sector.
    std::copy(first.begin() + kDiskSignature, first.begin() + kBootSignature, boot.begin() + kDiskSignature);
    boot[kBootSignature] = char(0x55);
    boot[kBootSignature + 1] = char(0xAA);
    // boot.img reads core.img's first sector from this sector number.
    PutLittleEndian(boot, kKernelSector, area.start, 8);
    // Overwrites the jump described above, so boot.img uses the drive number the BIOS gives.
    PutLittleEndian(boot, kDriveCheck, 0x9090, 2);
    // The core image first: the first sector points at it only once it is there.
    if (failed.empty())
        failed = WriteAll(fd, core, area.start * kSector, disk);
    // The fsync comes before the boot sector is written, so a failure or crash never leaves the
    // first sector pointing at a core image that is not there.
    if (failed.empty() && fsync(fd) != 0)
        failed = Why("cannot write to " + disk);
    if (failed.empty())
        failed = WriteAll(fd, boot, 0, disk);
    if (failed.empty() && fsync(fd) != 0)
        failed = Why("cannot write to " + disk);
    // The disk is closed on every path; a close error is reported only when nothing failed
    // earlier.
    if (close(fd) != 0 && failed.empty())
        failed = Why("cannot write to " + disk);
    return failed;
}

std::string UBootLoader::InstallGrubEfi(const std::string& esp, const fs::path& volume, const std::string& fsType,
                                        const std::string& uuid)
{
    if (std::string missing = MissingGrub("x86_64-efi", "grub-efi-amd64-bin"); !missing.empty())
        return missing;
    const std::string module = FileSystemModule(fsType);
    if (module.empty())
        return "GRUB cannot read a " + fsType + " file system";
    if (std::string failed = CopyModules("x86_64-efi", volume); !failed.empty())
        return failed;
    // The image is built inside the copy first, then copied onto the EFI system partition.
    const fs::path image = volume / "boot/grub/x86_64-efi/BOOTX64.EFI";
    if (std::string failed = MakeImage("x86_64-efi", image, {"part_gpt", "part_msdos", module, "fat", "search"}, uuid);
        !failed.empty())
        return failed;
    // Written with mtools, without mounting: the partition may be mounted elsewhere, and
    // a kernel may lack vfat. mtools checks a device's geometry as if it were a floppy.
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    std::string output;
    // The -D s option lets directories that already exist stand, so a second run still succeeds.
    // mcopy runs only after mmd succeeds, and -o overwrites an existing loader; `output` holds the
    // messages of the last command run.
    int status = UToolProcess::Run({"mmd", "-D", "s", "-i", esp, "::/EFI", "::/EFI/BOOT"}, &output);
    if (status == 0)
        status = UToolProcess::Run({"mcopy", "-o", "-i", esp, image.string(), "::/EFI/BOOT/BOOTX64.EFI"}, &output);
    // kNotFound is checked on whichever command ran last.
    if (status == UToolProcess::kNotFound)
        return "mtools is not installed on this machine (package mtools)";
    return status == 0 ? std::string() : "cannot write GRUB onto the EFI system partition " + esp + ": " + output;
}

std::string UBootLoader::InstallExtlinux(const fs::path& volume)
{
    std::error_code error;
    // create_directories reports no error when the directory already exists, so a second run
    // passes this check.
    if (fs::create_directories(volume / "boot/extlinux", error); error)
        return "cannot make " + (volume / "boot/extlinux").string() + ": " + error.message();
    std::string output;
    const int status = UToolProcess::Run({"extlinux", "--install", (volume / "boot/extlinux").string()}, &output);
    if (status == UToolProcess::kNotFound)
        return "EXTLINUX is not installed on this machine (package extlinux)";
    return status == 0 ? std::string() : "extlinux failed: " + output;
}
