#pragma once
// A folder held open (O_PATH) while a pass of the catalog lasts. Items reached through
// it stay in that folder whatever happens to its path, and the system calls on them
// take the folder's descriptor and their name (openat, fstatat, renameat2...): no path
// is walked again, and none can land in another folder that took the old one's place.

#include <fcntl.h>

#include <string>

// An item as the *at system calls take it: a name inside an open folder, a full path
// where no folder is held (`folder` AT_FDCWD), or without a name the open descriptor
// itself. Valid while that descriptor is open.
struct ItemAt {
    int folder = AT_FDCWD;
    std::string name;

    bool Itself() const { return name.empty() && folder != AT_FDCWD; }

    // The same item as one path, for a call without an *at form: through
    // "/proc/self/fd/N" for a held folder.
    std::string Path() const;
};

class HeldFolder {
public:
    // Takes ownership of `fd`, an open folder.
    explicit HeldFolder(int fd);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int Fd() const { return mFd; }
    // The item `name` inside the folder.
    ItemAt At(const std::string& name) const { return ItemAt{mFd, name}; }

private:
    int mFd;
};
