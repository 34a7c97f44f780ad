/*
 * Runs a program and waits for it. It forks, puts the system sbin folders at the end of PATH in
 * the child only, and starts the program with execvp. When output is wanted, standard output and
 * standard error are joined on one pipe that the parent reads to the end, and trailing line ends
 * and spaces are trimmed.
 */
#include "tools/UToolProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int UToolProcess::Run(const std::vector<std::string>& arguments, std::string* output)
{
    int pipeEnds[2] = {-1, -1};
    // The pipe ends close on exec, so the program keeps only the copies placed on its output and
    // error descriptors.
    if (output && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Built before fork; with no PATH set, /usr/bin:/bin is assumed.
    const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin") + ":/usr/sbin:/sbin";

    const pid_t child = fork();
    if (child == 0) {
        if (output && (dup2(pipeEnds[1], STDOUT_FILENO) < 0 || dup2(pipeEnds[1], STDERR_FILENO) < 0))
            _exit(126);
        setenv("PATH", path.c_str(), 1);
        execvp(argv[0], argv.data());
        // execvp returns only on failure: a missing program exits 127, the shell's "not found"
        // status, and any other failure exits 126.
        _exit(errno == ENOENT ? kNotFound : 126);
    }
    if (output) {
        // The parent closes its write end, so the read loop sees end of file once the program and
        // its children close theirs.
        close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got;
        // Reads stop at end of file or on an error other than EINTR; interrupted reads are
        // retried.
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0)
                output->append(buffer, std::size_t(got));
        }
        close(pipeEnds[0]);
        while (!output->empty() && (output->back() == '\n' || output->back() == ' '))
            output->pop_back();
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A program killed by a signal gives -1, like one that could not be waited for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
