// bless: makes a copied volume the one that starts the machine, the Linux way.
//   bless -folder FOLDER               the copied system on the volume holding FOLDER
//                                      starts from its own disk (UStartableCopy)
//   bless -mount PATH -label LABEL     the volume holding PATH gets the label
//   bless -mount PATH -setBoot         the machine starts from PATH's disk next time only
// Each also records what it was asked in the volume's record (BlessRecord), where the
// launcher and the tests read it back. Exit status 0 on success, and for a volume
// without a Linux system, which needs nothing; 1 for a command line it does not know;
// 2 when the work was refused or failed, with the reason on standard error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/BlessRecord.h"
#include "tools/UNextStart.h"
#include "tools/UStartableCopy.h"
#include "tools/UVolumeLabel.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: bless -folder FOLDER | -mount PATH (-label LABEL | -setBoot)\n");
    return 1;
}

int Failed(const std::string& why)
{
    std::fprintf(stderr, "bless: %s\n", why.c_str());
    return 2;
}

// FOLDER relative to the mount point, with a single leading slash.
std::string RelativeFolder(const std::string& folder, const std::string& mountPoint)
{
    const std::filesystem::path relative =
        std::filesystem::path(folder).lexically_normal().lexically_relative(mountPoint);
    return "/" + (relative == "." ? std::string() : relative.string());
}

bool Record(const std::string& mountPoint, const std::string& key, const std::string& value)
{
    auto record = BlessRecord::Read(mountPoint);
    record[key] = value;
    return BlessRecord::Write(mountPoint, record);
}

int Folder(const std::string& folder)
{
    const auto mountPoint = BlessRecord::MountPointOf(folder);
    if (!mountPoint)
        return Failed("no volume holds " + folder);
    std::string message;
    switch (UStartableCopy::Make(*mountPoint, &message)) {
    case UStartableCopy::kStartable:
        std::printf("bless: %s\n", message.c_str());
        break;
    case UStartableCopy::kNoSystem:
        std::fprintf(stderr, "bless: %s\n", message.c_str());
        break;
    case UStartableCopy::kRefused:
    case UStartableCopy::kFailed:
        return Failed(message);
    }
    return Record(*mountPoint, "folder", RelativeFolder(folder, *mountPoint)) ? 0 : Failed("cannot record the blessed folder");
}

int Label(const std::string& path, const std::string& label)
{
    const auto mountPoint = BlessRecord::MountPointOf(path);
    if (!mountPoint)
        return Failed("no volume holds " + path);
    if (const std::string failed = UVolumeLabel::Set(*mountPoint, label); !failed.empty())
        return Failed(failed);
    return Record(*mountPoint, "label", label) ? 0 : Failed("cannot record the label");
}

int SetBoot(const std::string& path)
{
    const auto mountPoint = BlessRecord::MountPointOf(path);
    if (!mountPoint)
        return Failed("no volume holds " + path);
    if (const std::string failed = UNextStart::Set(*mountPoint); !failed.empty())
        return Failed(failed);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(BlessRecord::kNextStartupFile).parent_path(), error);
    std::ofstream file(BlessRecord::kNextStartupFile, std::ios::trunc);
    file << *mountPoint << '\n';
    return file.flush() ? 0 : Failed("cannot record the next startup volume");
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string option = argc > 1 ? argv[1] : "";
    if (argc == 3 && option == "-folder")
        return Folder(argv[2]);
    if (argc == 5 && option == "-mount" && std::string(argv[3]) == "-label")
        return Label(argv[2], argv[4]);
    if (argc == 4 && option == "-mount" && std::string(argv[3]) == "-setBoot")
        return SetBoot(argv[2]);
    return Usage();
}
