#pragma once
// What the tests share: the built package, temporary folders, and real processes,
// also run as another user through setpriv.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The application package that the build assembled.
std::filesystem::path PackagePath();
std::filesystem::path AuthorizationBundlePath();
std::filesystem::path RootActionToolPath();

bool RunningAsRoot();

// The first of "sudo", "wheel", "admin" that exists on this machine.
std::optional<gid_t> AdministratorsGroup();

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// A fresh folder under /tmp that every user may enter; removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

    // A file with `content` and `mode`; an executable script when it starts with "#!".
    std::filesystem::path WriteFile(const std::string& name, const std::string& content, mode_t mode = 0644) const;

private:
    std::filesystem::path mPath;
};

struct ProcessResult {
    int exitStatus = -1; // -1 when the process did not exit by itself
    int signal = 0;
    std::string output; // standard output and standard error together
};

// Runs `argv` to its end with `input` on its standard input.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

// `argv` as the user nobody, with only the given supplementary groups.
std::vector<std::string> AsNobody(const std::vector<std::string>& argv, const std::vector<gid_t>& groups = {});

// Waits until `done` holds or `timeout` passes; answers the last `done`.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

std::string ReadFile(const std::filesystem::path& path);

// Makes `file` take every free block of its volume, also those kept for root.
void FillVolume(const std::filesystem::path& file);

// The immutable flag on an item while the object lives: even root can then neither
// change the item nor, for a folder, add or remove its entries.
class StImmutable {
public:
    explicit StImmutable(const std::filesystem::path& path);
    ~StImmutable();
    StImmutable(const StImmutable&) = delete;
    StImmutable& operator=(const StImmutable&) = delete;

    // False where the file system has no such flag.
    bool mSet = false;

private:
    std::string mPath;
};

// rsync's list of what differs between a tree and its copy (owners, modes, times, hard links,
// attributes, access lists, items missing on either side), less the patterns
// excluded and the top folder's own time, which a volume's root does not take.
std::vector<std::string> CopyDifferences(const std::filesystem::path& source, const std::filesystem::path& copy,
                                         const std::vector<std::string>& excluded = {});

// Everything of each item below `root` that a change would show, by relative path:
// kind and mode, inode, links, size, owner, modification and status change times to
// the nanosecond, and a file's content.
std::map<std::string, std::string> TreeState(const std::filesystem::path& root);

} // namespace testsupport
