#pragma once
// A folder held open (O_PATH) while a pass of the catalog lasts. Items reached through
// it stay in that folder whatever happens to its path, and the system calls on them
// resolve through it: "/proc/self/fd/N/name" walks no path again and cannot land in
// another folder that took the old one's place.

#include <string>

class HeldFolder {
public:
    // Takes ownership of `fd`, an open folder.
    explicit HeldFolder(int fd);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int Fd() const { return mFd; }
    // The path of `name` inside the folder; an empty name is the folder itself.
    std::string PathOf(const std::string& name) const;

private:
    int mFd;
    std::string mPath;
};
