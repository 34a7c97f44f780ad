/*
 * Turns Mac command lines into Linux ones and runs them. MapCommandLine rewrites the argument
 * vector. StartCommandLine maps it, builds argv and the merged environment, then forks and execs,
 * leaving the child for CollectCommandLine to reap. StartInBackground skips the mapping and hands
 * the arguments to a shell that backgrounds the program, waiting only for that shell.
 */
#include "platform/SystemCommands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <filesystem>

#include "platform/Resources.h"

extern char** environ;

std::string PackageExecutable(const std::string& path)
{
    std::filesystem::path package(path);
    // A trailing separator, as in "X.app/", leaves an empty file name; its parent is "X.app"
    // itself.
    if (!package.has_filename())
        package = package.parent_path();
    if (package.extension() != ".app")
        return {};
    // For "/Apps/Edit.app" this is "/Apps/Edit.app/Contents/MacOS/Edit", returned only when it may
    // be executed.
    const std::filesystem::path executable = package / "Contents/MacOS" / package.stem();
    return access(executable.c_str(), X_OK) == 0 ? executable.string() : std::string();
}

std::vector<std::string> MapCommandLine(const std::vector<std::string>& macArguments)
{
    if (macArguments.empty())
        return macArguments;
    if (macArguments[0] == "/usr/sbin/bless" || macArguments[0] == "/usr/sbin/kextcache" ||
        macArguments[0] == "/usr/bin/hdiutil") {
        std::vector<std::string> mapped = macArguments;
        mapped[0] = (std::filesystem::path(ApplicationResourceFolder()) / std::filesystem::path(mapped[0]).filename()).string();
        return mapped;
    }
    if (macArguments[0] != "/usr/bin/open")
        return macArguments;
    // Only the exact form "open -a APP PATH" lands here: open and -a are dropped, and APP runs as
    // given when it is no package.
    if (macArguments.size() == 4 && macArguments[1] == "-a") {
        const std::string executable = PackageExecutable(macArguments[2]);
        return {executable.empty() ? macArguments[2] : executable, macArguments[3]};
    }
    if (macArguments.size() == 2) {
        const std::string executable = PackageExecutable(macArguments[1]);
        if (!executable.empty())
            return {executable};
    }
    // Anything else, including a lone path that is no runnable package, goes to xdg-open with the
    // same arguments.
    std::vector<std::string> mapped = macArguments;
    mapped[0] = "xdg-open";
    return mapped;
}

pid_t StartCommandLine(const std::vector<std::string>& macArguments, const std::vector<std::string>& environment,
                       int standardOutput)
{
    const std::vector<std::string> arguments = MapCommandLine(macArguments);
    if (arguments.empty())
        return -1;
    // Everything the child needs is built before the fork: the child only execs.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    // Inherited entries are kept unless a given entry has the same name: a given "LANGUAGE=fr"
    // does not hide an inherited "LANG", since the byte after the name must be "=".
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view name(*entry, std::strcspn(*entry, "="));
        const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
            return given.size() > name.size() && given.compare(0, name.size(), name) == 0 && given[name.size()] == '=';
        });
        if (!replaced)
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (standardOutput >= 0 && dup2(standardOutput, STDOUT_FILENO) < 0)
            _exit(1);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit skips this process's atexit handlers and stdio flushing in the child.
        _exit(1);
    }
    return child;
}

CommandEnd CollectCommandLine(pid_t child, bool wait)
{
    if (child <= 0)
        return CommandEnd::failed;
    int status = 0;
    pid_t ended;
    // Retried while a signal interrupts the wait; with WNOHANG a child that is still running gives
    // 0.
    while ((ended = waitpid(child, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended == 0)
        return CommandEnd::running;
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? CommandEnd::succeeded
                                                                            : CommandEnd::failed;
}

OSErr StartInBackground(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return paramErr;
    // A shell puts the program in the background and ends at once; the arguments go
    // in as arguments, never as shell text.
    std::vector<char*> argv = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                               const_cast<char*>("command -v \"$0\" >/dev/null || exit 1; \"$0\" \"$@\" </dev/null >/dev/null 2>&1 &")};
    // The first argument becomes the script's $0 and the rest become "$@"; a program that is not
    // found makes the shell exit 1.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t shell;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return fnfErr;
    int status = 0;
    while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OSErr(noErr) : OSErr(fnfErr);
}
