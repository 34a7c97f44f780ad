/*
 * Drives one disk image through child processes: CreateDiskImage starts the creation tool,
 * IsImageCreated polls it and reports the file's growth, and MountDiskImage and BurnCD start
 * hdiutil. Only one child is tracked, in mProcess; each start replaces the pid, and IsBusy reaps
 * the child with a non-blocking waitpid. BurnCD can route the burn's output into mPipe, which
 * ReadPipe drains one byte at a time. The destructor sends SIGTERM to a running child and closes
 * the pipe.
 */
#include "app/CDiskImage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "filesystem/UFile.h"
#include "platform/Gestalt.h"
#include "platform/MacNames.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "platform/SystemCommands.h"
#include "privileges/URootPrivileges.h"
#include "toolkit/CStr255.h"

namespace {

// The size of the path buffers; a built path of this length or longer is refused.
constexpr std::size_t kPathLimit = 1024;
constexpr const char* kHdiutil = "/usr/bin/hdiutil";
constexpr const char* kCreationTool = "com.qor.createDiskImage";
// From 10.3 on the image's volume belongs to root and the administrators.
constexpr long kOwnedImagesVersion = 0x1030;

// The three accented letters of hdiutil's French messages, in Mac Roman.
struct ByteReplacement {
    UInt8 first;
    UInt8 second;
    UInt8 macRoman;
};
constexpr ByteReplacement kReplacements[] = {{0xC3, 0xA9, 0x8E}, {0xC3, 0xA0, 0x88}, {0xC3, 0x89, 0x83}};

// The creation tool's FSSpec, from the Resources folder the platform finds.
Boolean CreationToolSpec(FSSpec* spec)
{
    // The path is made from the platform's Resources folder, then converted through an FSRef;
    // either step failing gives false.
    const std::string path = ApplicationResourceFolder() + "/" + kCreationTool;
    FSRef ref;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr &&
           UFile::ConvertFSRefToFSSpec(&ref, spec) == noErr;
}

} // namespace

CDiskImage::~CDiskImage()
{
    KillProcess();
    ClosePipe();
}

// Worked example: 331264 KB of a 647 MB image gives 331264000 / 662528 = 500. The second form,
// used from 100000 MB on, turns 51200000 KB of 100000 MB into 50000 / 100 = 500. Zero megabytes
// gives 0.
unsigned long CDiskImage::ProgressPerMille(unsigned long kilobytes, unsigned long megabytes)
{
    if (megabytes == 0)
        return 0;
    if (megabytes < 100000)
        return kilobytes * 1000 / (megabytes * 1024);
    return (kilobytes / 1024) / (megabytes / 1000);
}

void CDiskImage::SetImage(const FSSpec* image, ConstStr255Param volumeName)
{
    mImage = *image;
    CStr255::CopyPString(volumeName, mVolumeName);
}

std::string CDiskImage::ImagePath() const
{
    char path[kPathLimit];
    if (UFile::CreatePathFromFSSpec(&mImage, path, sizeof path))
        return path;
    // An image still to be made: its folder's path and its name as it will be on disk.
    FSSpec folder{};
    // The FSSpec's Mac name goes to Unicode and then to the disk's form; a name that can't be
    // converted gives an empty path.
    const auto name = MacNames::DiskFromUnicode(MacNames::UnicodeFromMacName(MacNames::FromPascal(mImage.name)));
    if (!name || UFile::GetParentID(mImage.vRefNum, mImage.parID, &folder) != noErr ||
        !UFile::CreatePathFromFSSpec(&folder, path, sizeof path))
        return {};
    std::string full = std::string(path) + "/" + *name;
    // An empty string means failure to every caller.
    return full.size() < kPathLimit ? full : std::string();
}

// A negative pid means the start failed, and mProcess then keeps its earlier value.
Boolean CDiskImage::StartProcess(const std::vector<std::string>& arguments, int standardOutput)
{
    const pid_t child = StartCommandLine(arguments, {}, standardOutput);
    if (child < 0)
        return false;
    mProcess = child;
    return true;
}

Boolean CDiskImage::CreateDiskImage(const FSSpec* image, ConstStr255Param volumeName, long megabytes,
                                    Boolean keepExisting)
{
    mImage = *image;
    CStr255::CopyPString(volumeName, mVolumeName);
    // A size of zero or less asks for a CD's 647 MB.
    mMegabytes = megabytes <= 0 ? kCDMegabytes : megabytes;
    if (!keepExisting && UFile::ExistsOnDisk(mImage.vRefNum, mImage.parID, mImage.name))
        FSpDelete(&mImage);
    // Existence is checked again because the result of the deletion is not looked at.
    if (!keepExisting && UFile::ExistsOnDisk(mImage.vRefNum, mImage.parID, mImage.name))
        return false;
    const std::string path = ImagePath();
    if (path.empty())
        return false;
    // Set before the tool starts and cleared if it can't start, so IsImageCreated waits only on a
    // tool that is running.
    mCreating = true;

    FSSpec tool{};
    // When found, the tool is made executable and its setuid bit set before each creation; these
    // results are not checked, and the start is tried anyway.
    if (CreationToolSpec(&tool)) {
        UFile::MakeFileExecutable(tool.vRefNum, tool.parID, tool.name);
        URootPrivileges::ChangeFileSetuidBit(&tool, true);
    }
    long version = 0;
    Gestalt(gestaltSystemVersion, &version);
    // The arguments, in order: tool path, size in MB, volume name in UTF-8, image path, "0" or "Z"
    // by system version, and "80".
    if (!StartProcess({ApplicationResourceFolder() + "/" + kCreationTool, std::to_string(mMegabytes),
                       UTF8FromMacRoman(Str255View(mVolumeName)), path, version >= kOwnedImagesVersion ? "0" : "Z",
                       "80"})) {
        mCreating = false;
        return false;
    }
    return true;
}

Boolean CDiskImage::IsImageCreated(long* perMille)
{
    // Progress is reported on every call, even after the creation has ended.
    if (perMille != nullptr)
        *perMille = long(ProgressPerMille(UFile::GetFileSizeKB(mImage.vRefNum, mImage.parID, mImage.name),
                                          (unsigned long)mMegabytes));
    if (!mCreating)
        return true;
    // The creation counts as ended once the child has been reaped.
    if (IsBusy())
        return false;
    mCreating = false;
    return true;
}

Boolean CDiskImage::MountDiskImage(Boolean isPrivate)
{
    const std::string path = ImagePath();
    if (path.empty())
        return false;
    // The only difference is that isPrivate adds -private to hdiutil attach.
    if (isPrivate)
        return StartProcess({kHdiutil, "attach", "-private", path});
    return StartProcess({kHdiutil, "attach", path});
}

Boolean CDiskImage::BurnCD(Boolean withOutput)
{
    // Only our end does not block: the burn waits rather than lose what it prints.
    if (withOutput) {
        ClosePipe();
        if (pipe2(mPipe, O_CLOEXEC) != 0 || fcntl(mPipe[0], F_SETFL, O_NONBLOCK) != 0) {
            ClosePipe();
            return false;
        }
    }
    const std::string path = ImagePath();
    // Without output, -1 is passed as standard output. On failure the pipe is closed, so ReadPipe
    // returns false at once.
    if (!path.empty() && StartProcess({kHdiutil, "burn", path}, withOutput ? mPipe[1] : -1))
        return true;
    ClosePipe();
    return false;
}

Boolean CDiskImage::ReadPipe(Str255 line)
{
    if (mPipe[0] < 0)
        return false;
    // The loop stops once `line` holds 255 characters and returns false, leaving the line full.
    while (line[0] < 255) {
        UInt8 byte = 0;
        // A read of 0 (end of output) or -1 (nothing available yet) returns false, and what was
        // gathered stays in `line` for the next call.
        if (read(mPipe[0], &byte, 1) != 1)
            return false;
        // A byte from 1 to 31 ends the line and is not stored.
        if (byte >= 1 && byte <= 31)
            return true;
        line[++line[0]] = byte;
        // A two-byte sequence from kReplacements collapses into its single replacement byte as
        // soon as its second byte arrives.
        for (const ByteReplacement& replacement : kReplacements) {
            if (line[0] >= 2 && line[line[0] - 1] == replacement.first && line[line[0]] == replacement.second) {
                line[0] -= 1;
                line[line[0]] = replacement.macRoman;
            }
        }
    }
    return false;
}

Boolean CDiskImage::IsBusy()
{
    if (mProcess == 0)
        return false;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child runs; any other result, a reaped exit or an
    // error, clears mProcess.
    if (waitpid(mProcess, &status, WNOHANG) == 0)
        return true;
    mProcess = 0;
    return false;
}

void CDiskImage::KillProcess()
{
    // Only a running child is signalled; a later IsBusy reaps it.
    if (IsBusy())
        kill(mProcess, SIGTERM);
}

void CDiskImage::ClosePipe()
{
    // Both ends are reset to -1, so a second call closes nothing.
    for (int& end : mPipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}
