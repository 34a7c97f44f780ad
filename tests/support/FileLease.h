#pragma once
// Makes a run wait at a file: while the lease is held, whoever opens the file blocks
// in the kernel, and the holder sees that the opener has come.

#include <signal.h>

#include <chrono>
#include <filesystem>

namespace testsupport {

class FileLease {
public:
    // Takes a write lease on `path` (a regular file nobody has open).
    explicit FileLease(const std::filesystem::path& path);
    ~FileLease();
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    // Another process tried to open the file and waits.
    bool OpenerWaiting() const;

    // Waits until another process tries to open the file; false after `timeout`.
    bool WaitForOpener(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Lets the waiting opener go on.
    void Release();

private:
    int mDescriptor = -1;
    struct sigaction mOldSigio{};
};

} // namespace testsupport
