// hdiutil: the disk images of Varno, made of Linux's own tools.
//   hdiutil create [-uid U -gid G] -megabytes N -fs HFS+ -volname NAME PATH
//       a sparse file of N MB holding an ext4 file system (what "HFS+" stands for here)
//       labelled NAME, its root owned by U:G (G 80, the administrators' group of the Mac,
//       is the machine's); an existing file is never replaced
//   hdiutil attach [-private] PATH
//       a loop device mounted at /media/NAME (private: hidden from the desktop)
//   hdiutil detach MOUNTPOINT|DEVICE
//   hdiutil burn PATH
//       the image written by xorriso onto the first optical writer, its progress on
//       standard output; HDIUTIL_BURN_DEVICE names another drive (an xorriso
//       "stdio:FILE" pseudo-drive in the tests), unless we run set-uid
// Exit status 0 on success, 1 for a command line it does not know, 2 when the work
// failed; the reason is one line on standard error.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Administrators.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsage = 1;
constexpr int kFailed = 2;
// An ext4 label holds at most 16 bytes; a longer name is left to the image's file name.
constexpr std::size_t kLabelSize = 16;
constexpr unsigned long long kMegabyte = 1024 * 1024;
const fs::path kMediaFolder = "/media";

int Usage()
{
    std::fprintf(stderr, "usage: hdiutil create [-uid U -gid G] -megabytes N -fs HFS+ -volname NAME PATH\n"
                         "       hdiutil attach [-private] PATH\n"
                         "       hdiutil detach MOUNTPOINT|DEVICE\n"
                         "       hdiutil burn PATH\n");
    return kUsage;
}

int Failed(const std::string& verb, const std::string& why)
{
    std::fprintf(stderr, "hdiutil: %s failed - %s\n", verb.c_str(), why.c_str());
    return kFailed;
}

// Runs `argv` (found on the PATH) to its end; its standard output goes to `output`
// when given. True when it exited with status 0.
bool Run(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeEnds[1]);
        char buffer[512];
        for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (count > 0)
                output->append(buffer, std::size_t(count));
            else if (errno != EINTR)
                break;
        }
        close(pipeEnds[0]);
    }
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

bool IsValidUTF8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t j = 1; j < length; ++j) {
            if ((static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Empty when `name` may name a volume and its folder under /media; else why not.
std::string NameProblem(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return "the volume name is empty or a folder's";
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return "the volume name \"" + name + "\" holds a \"/\"";
    if (!IsValidUTF8(name))
        return "the volume name is not UTF-8 text";
    if (name.size() > 255)
        return "the volume name is longer than 255 bytes";
    return {};
}

bool ParseNumber(const std::string& text, unsigned long long* value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// -option value pairs; the last argument, when it is no option's value, in `path`.
bool ParseOptions(const std::vector<std::string>& arguments, std::map<std::string, std::string>* options, std::string* path)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i + 1 == arguments.size()) {
            *path = arguments[i];
            return true;
        }
        if (arguments[i].size() < 2 || arguments[i][0] != '-')
            return false;
        (*options)[arguments[i]] = arguments[i + 1];
        ++i;
    }
    return false;
}

int Create(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    std::string path;
    if (!ParseOptions(arguments, &options, &path) || options.count("-megabytes") == 0 || options.count("-volname") == 0 ||
        options.count("-uid") != options.count("-gid") || options.size() != 3 + 2 * options.count("-uid") ||
        options["-fs"] != "HFS+")
        return Usage();
    unsigned long long megabytes = 0;
    if (!ParseNumber(options["-megabytes"], &megabytes) || megabytes == 0 || megabytes > (1ULL << 40) / kMegabyte)
        return Failed("create", "the size \"" + options["-megabytes"] + "\" is no number of megabytes from 1 to 1048576");
    const std::string& name = options["-volname"];
    if (const std::string problem = NameProblem(name); !problem.empty())
        return Failed("create", problem);
    unsigned long long uid = 0, gid = 0;
    const bool owned = options.count("-uid") != 0;
    if (owned && (!ParseNumber(options["-uid"], &uid) || !ParseNumber(options["-gid"], &gid) || uid > 0xFFFFFFFE ||
                  gid > 0xFFFFFFFE))
        return Failed("create", "the owner " + options["-uid"] + ":" + options["-gid"] + " is not two numbers");
    if (gid == kMacAdministratorsGroup)
        gid = AdministratorsGroup().value_or(gid);

    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    struct statvfs volume {};
    if (statvfs(folder.c_str(), &volume) != 0)
        return Failed("create", "the folder " + folder.string() + " cannot be used: " + std::strerror(errno));
    const unsigned long long freeBytes = static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    // The file is sparse, but the image must be fillable to its size.
    if (freeBytes < megabytes * kMegabyte)
        return Failed("create", "the volume of " + folder.string() + " has " + std::to_string(freeBytes / kMegabyte) +
                                    " MB free, less than the image's " + std::to_string(megabytes) + " MB");

    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return Failed("create", path + ": " + std::strerror(errno));
    std::string problem;
    if (ftruncate(fd, off_t(megabytes * kMegabyte)) != 0)
        problem = std::string("it cannot take its size: ") + std::strerror(errno);
    if (close(fd) != 0 && problem.empty())
        problem = std::string("it cannot be closed: ") + std::strerror(errno);
    if (problem.empty()) {
        std::vector<std::string> mkfs = {"mkfs.ext4", "-q", "-F"};
        if (name.size() <= kLabelSize)
            mkfs.insert(mkfs.end(), {"-L", name});
        if (owned)
            mkfs.insert(mkfs.end(), {"-E", "root_owner=" + std::to_string(uid) + ":" + std::to_string(gid)});
        mkfs.push_back(path);
        if (!Run(mkfs))
            problem = "mkfs.ext4 made no file system on it";
    }
    // No half-made image stays behind.
    if (!problem.empty()) {
        unlink(path.c_str());
        return Failed("create", path + ": " + problem);
    }
    std::printf("created: %s\n", path.c_str());
    return 0;
}

// The image's volume name: its label, else its file name without ".dmg".
std::string VolumeName(const std::string& path, const std::string& label)
{
    if (!label.empty())
        return label;
    std::string name = fs::path(path).filename().string();
    if (name.ends_with(".dmg"))
        name.resize(name.size() - 4);
    return name;
}

// A new empty folder under /media for `name`: "NAME", else "NAME 1", "NAME 2", …
// when another volume of that name is mounted there.
std::string MakeMountPoint(const std::string& name)
{
    std::error_code error;
    fs::create_directories(kMediaFolder, error);
    for (int number = 0; number < 100; ++number) {
        const fs::path candidate = kMediaFolder / (number == 0 ? name : name + " " + std::to_string(number));
        if (mkdir(candidate.c_str(), 0755) == 0)
            return candidate.string();
        // An empty folder left by an earlier image serves again, unless something is mounted on it.
        if (errno == EEXIST && fs::is_directory(candidate, error) && fs::is_empty(candidate, error) &&
            !Run({"mountpoint", "-q", candidate.string()}))
            return candidate.string();
    }
    return {};
}

int Attach(const std::vector<std::string>& arguments)
{
    const bool hidden = arguments.size() == 2 && arguments[0] == "-private";
    if (arguments.size() != (hidden ? 2u : 1u))
        return Usage();
    const std::string& path = arguments.back();
    std::string type, label;
    // Neither a loop device nor a folder is made for a file that holds no file system.
    if (!Run({"blkid", "-p", "-o", "value", "-s", "TYPE", path}, &type) || FirstLine(type).empty())
        return Failed("attach", path + " holds no file system");
    Run({"blkid", "-p", "-o", "value", "-s", "LABEL", path}, &label);
    const std::string name = VolumeName(path, FirstLine(label));
    if (const std::string problem = NameProblem(name); !problem.empty())
        return Failed("attach", problem);
    const std::string mountPoint = MakeMountPoint(name);
    if (mountPoint.empty())
        return Failed("attach", "no folder under /media is free for " + name);
    // A mount through "loop" frees its loop device when it fails or is unmounted.
    if (!Run({"mount", "-o", hidden ? "loop,x-gvfs-hide" : "loop", path, mountPoint})) {
        rmdir(mountPoint.c_str());
        return Failed("attach", path + " could not be mounted");
    }
    std::string device;
    Run({"findmnt", "-n", "-o", "SOURCE", "--mountpoint", mountPoint}, &device);
    std::printf("%s\t%s\n", FirstLine(device).c_str(), mountPoint.c_str());
    return 0;
}

int Detach(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return Usage();
    std::string target;
    if (!Run({"findmnt", "-n", "-f", "-o", "TARGET", arguments[0]}, &target) || FirstLine(target).empty())
        return Failed("detach", arguments[0] + " is not mounted");
    const fs::path mountPoint = FirstLine(target);
    if (!Run({"umount", mountPoint.string()}))
        return Failed("detach", mountPoint.string() + " could not be unmounted");
    if (mountPoint.parent_path() == kMediaFolder)
        rmdir(mountPoint.c_str());
    return 0;
}

// The first optical drive, or an empty string.
std::string FirstWriter()
{
    std::vector<std::string> drives;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("sr") && entry.is_block_file(error))
            drives.push_back(entry.path().string());
    }
    std::sort(drives.begin(), drives.end());
    return drives.empty() ? std::string() : drives.front();
}

int Burn(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        return Usage();
    // Run set-uid, the caller must not choose what we overwrite.
    const char* given = secure_getenv("HDIUTIL_BURN_DEVICE");
    const std::string drive = given != nullptr && *given != '\0' ? given : FirstWriter();
    if (drive.empty()) {
        std::printf("hdiutil: burn failed - there is no optical writer\n");
        std::fflush(stdout);
        return kFailed;
    }
    // xorriso tells its progress on standard error, one message a line: it reaches
    // our caller on standard output.
    std::fflush(stdout);
    if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
        return kFailed;
    const std::string device = "dev=" + drive;
    execlp("xorriso", "xorriso", "-as", "cdrecord", "-v", device.c_str(), "-nopad", "-eject", arguments[0].c_str(),
           static_cast<char*>(nullptr));
    std::printf("hdiutil: burn failed - xorriso cannot be run: %s\n", std::strerror(errno));
    return kFailed;
}

} // namespace

int main(int argc, char* argv[])
{
    // The tools are the system's, whatever PATH a caller of a set-uid parent gave.
    setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    if (argc < 2)
        return Usage();
    const std::string verb = argv[1];
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (verb == "create")
        return Create(arguments);
    if (verb == "attach")
        return Attach(arguments);
    if (verb == "detach")
        return Detach(arguments);
    if (verb == "burn")
        return Burn(arguments);
    return Usage();
}
