/*
 * Gives the tests paths into the built package, temporary folders and helpers that start real
 * processes, and snapshots of file trees to compare before and after an operation. RunProcess is
 * the one way out to the system: AsNobody only builds an argument list for it, while StImmutable
 * and CopyDifferences call it with chattr and rsync. TempFolder makes folders that other users may
 * enter, so a command wrapped by AsNobody can still reach them. TreeState, CopyDifferences and
 * ReadFile read a tree without changing it, so a test can take a state, act, and compare.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawnp so each child gets the test program's current environment.
extern char** environ;

namespace testsupport {

std::filesystem::path PackagePath()
{
    // The path comes from a macro given at build time; the two paths below are built on it.
    return VARNO_APP_DIR;
}

std::filesystem::path AuthorizationBundlePath()
{
    return PackagePath() / "Contents/Resources/AuthorizationBundle.bundle";
}

std::filesystem::path RootActionToolPath()
{
    return AuthorizationBundlePath() / "Contents/Resources/RootActionTool";
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

std::optional<gid_t> AdministratorsGroup()
{
    // Tried in this order, so on a machine with both "sudo" and "wheel" the "sudo" group wins.
    for (const char* name : {"sudo", "wheel", "admin"}) {
        if (const struct group* entry = getgrnam(name))
            return entry->gr_gid;
    }
    return std::nullopt;
}

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place and makes the folder with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    // Widens 0700 to 0755 so a process run through AsNobody can enter the folder and read it.
    chmod(mPath.c_str(), 0755);
}

TempFolder::~TempFolder()
{
    // Removal errors are ignored, so a destructor never throws, even when an immutable item or a
    // busy file stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::filesystem::path TempFolder::WriteFile(const std::string& name, const std::string& content, mode_t mode) const
{
    const std::filesystem::path path = mPath / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    // The mode is set after writing, so a mode such as 0555 cannot keep the content from being
    // written.
    chmod(path.c_str(), mode);
    return path;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input)
{
    int in[2], out[2];
    // O_CLOEXEC keeps the pipe ends out of the child; adddup2 gives the child copies on 0, 1 and 2
    // without that flag, and stderr shares stdout's pipe.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawnp looks up args[0] on PATH.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // The parent must close its copies of the child's ends, or read on out[0] would never see end
    // of file and the loop below would not stop.
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }

    // A process that ends without reading its input must not end the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty())
        (void)!write(in[1], input.data(), input.size());
    // Closing the write end gives the child end of file on its standard input, even when `input`
    // is empty.
    close(in[1]);

    ProcessResult result;
    char buffer[4096];
    ssize_t got;
    // Reads until every holder of the write end, including grandchildren, has closed it; EINTR
    // retries, any other error stops with what was read so far.
    while ((got = read(out[0], buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        result.output.append(buffer, std::size_t(got));
    }
    close(out[0]);
    int status = 0;
    // Reaps the child; when it was killed by a signal, exitStatus keeps its default and `signal`
    // holds the signal number.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> AsNobody(const std::vector<std::string>& argv, const std::vector<gid_t>& groups)
{
    std::vector<std::string> command = {"setpriv", "--reuid=" + std::to_string(kNobody),
                                        "--regid=" + std::to_string(kNogroup)};
    // An empty list drops all supplementary groups instead of keeping the caller's.
    if (groups.empty()) {
        command.push_back("--clear-groups");
    } else {
        std::string list;
        for (gid_t group : groups)
            list += (list.empty() ? "" : ",") + std::to_string(group);
        command.push_back("--groups=" + list);
    }
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms; once the deadline passes, `done` is asked one last time, so a zero
    // timeout still calls it twice when the first call is false.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void FillVolume(const std::filesystem::path& file)
{
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot make " + file.string());
    off_t size = 0;
    // Steps go 1 MiB, 256 KiB, 64 KiB, 16 KiB, 4 KiB, and each size is allocated until it fails,
    // so the file grows until fewer than 4096 free bytes are left at the end.
    for (off_t step = 1024 * 1024; step >= 4096; step /= 4) {
        while (posix_fallocate(fd, size, step) == 0)
            size += step;
    }
    close(fd);
}

StImmutable::StImmutable(const std::filesystem::path& path) : mPath(path.string())
{
    // mSet records whether chattr succeeded; the destructor runs chattr -i either way.
    mSet = RunProcess({"chattr", "+i", mPath}).exitStatus == 0;
}

StImmutable::~StImmutable()
{
    RunProcess({"chattr", "-i", mPath});
}

std::vector<std::string> CopyDifferences(const std::filesystem::path& source, const std::filesystem::path& copy,
                                         const std::vector<std::string>& excluded)
{
    // -n makes this a dry run that only lists differences; -H, -A and -X add hard links, access
    // lists and extended attributes to -a, and --delete also reports items that exist only in the
    // copy.
    std::vector<std::string> arguments = {"rsync", "-aHAXn", "--delete", "--itemize-changes"};
    for (const std::string& pattern : excluded)
        arguments.push_back("--exclude=" + pattern);
    // The trailing slashes compare the two folders' contents rather than the folders themselves.
    arguments.push_back(source.string() + "/");
    arguments.push_back(copy.string() + "/");
    const ProcessResult result = RunProcess(arguments);
    if (result.exitStatus != 0)
        return {"rsync failed: " + result.output};
    std::vector<std::string> lines;
    std::istringstream in(result.output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line != ".d..t...... ./")
            lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::string> TreeState(const std::filesystem::path& root)
{
    std::map<std::string, std::string> items;
    // The root itself is not listed, and symbolic links to folders are not followed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        // An item that disappears between listing and lstat is skipped; lstat describes a link,
        // not its target.
        if (lstat(entry.path().c_str(), &info) != 0)
            continue;
        std::ostringstream state;
        state << info.st_mode << ' ' << info.st_ino << ' ' << info.st_nlink << ' ' << info.st_size << ' '
              << info.st_uid << ':' << info.st_gid << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' '
              << info.st_ctim.tv_sec << '.' << info.st_ctim.tv_nsec;
        // Only regular files add their content, so a change in a link's target shows only through
        // the link's own fields.
        if (S_ISREG(info.st_mode))
            state << ' ' << ReadFile(entry.path());
        // Keys are paths relative to `root`, so the states of a tree and of its copy can be
        // compared as whole maps.
        items[std::filesystem::relative(entry.path(), root).string()] = state.str();
    }
    return items;
}

} // namespace testsupport
