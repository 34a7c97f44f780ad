#pragma once
// One disk image and the child process that works on it: created by
// com.qor.createDiskImage (set-uid root), attached and burnt by hdiutil. The window
// polls the process without blocking; the exit statuses are not examined, so a
// failure shows as an image that does not appear or a volume that does not mount.

#include <sys/types.h>

#include "platform/Files.h"

class CDiskImage {
public:
    // An image of no size asks for a CD's.
    static constexpr long kCDMegabytes = 647;

    CDiskImage() = default;
    // Stops the process, closes the output pipe.
    virtual ~CDiskImage();
    CDiskImage(const CDiskImage&) = delete;
    CDiskImage& operator=(const CDiskImage&) = delete;

    // Starts the creation of `image`; true when the tool was started. An existing
    // image is deleted first unless `keepExisting`; false when it cannot be.
    Boolean CreateDiskImage(const FSSpec* image, ConstStr255Param volumeName, long megabytes, Boolean keepExisting);
    // True once the creation has ended (or when none was started); `perMille` gets the
    // image file's growth towards its size.
    Boolean IsImageCreated(long* perMille);
    Boolean MountDiskImage(Boolean isPrivate);
    // With `withOutput`, the burn's standard output comes into the output pipe.
    Boolean BurnCD(Boolean withOutput);
    // Appends what the burn printed to `line`, up to a control character (true: a line
    // ended) or until nothing more has come (false).
    Boolean ReadPipe(Str255 line);
    Boolean IsBusy();
    // SIGTERM to the process while it runs.
    void KillProcess();

    // An existing image file to burn under `volumeName`.
    void SetImage(const FSSpec* image, ConstStr255Param volumeName);
    const FSSpec& GetImage() const { return mImage; }
    ConstStringPtr GetVolumeName() const { return mVolumeName; }
    long GetMegabytes() const { return mMegabytes; }

    // Growth of a file of `kilobytes` towards `megabytes`, in per mille; a second form
    // from 100000 MB on, as the original's 32-bit arithmetic needed.
    static unsigned long ProgressPerMille(unsigned long kilobytes, unsigned long megabytes);

private:
    // The image's POSIX path: its folder's, "/" and its name.
    std::string ImagePath() const;
    Boolean StartProcess(const std::vector<std::string>& arguments, int standardOutput = -1);
    void ClosePipe();

    pid_t mProcess = 0;
    int mPipe[2] = {-1, -1};
    Boolean mCreating = false;
    FSSpec mImage{};
    long mMegabytes = 0;
    Str255 mVolumeName{};
};
