/*
 * Reads text files and replaces them whole. On a file's first change, Replace copies its original
 * content beside it under kBackupSuffix. It then writes the new text to a ".varno-new" sibling
 * with the same permission bits, syncs it, and renames it over the file, so readers see either the
 * old content or the new.
 */
#include "tools/UTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string UTextFile::Read(const fs::path& file)
{
    // A file that cannot be opened yields empty text, not an error.
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string UTextFile::Replace(const fs::path& file, const std::string& text)
{
    std::error_code error;
    const fs::path backup = file.string() + kBackupSuffix;
    // An earlier run's backup holds the original: it stays.
    if (fs::exists(file, error) && !fs::exists(backup, error) && !fs::copy_file(file, backup, error))
        return "cannot keep " + file.string() + " as " + backup.string() + ": " + error.message();
    struct stat info;
    // Keeps the old file's permission bits; a new file asks for 0644, which umask may narrow.
    const mode_t mode = stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
    const fs::path temporary = file.string() + ".varno-new";
    // Parent folders are made for a file in a new place; a failure here shows up as the open error
    // below.
    fs::create_directories(file.parent_path(), error);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return "cannot write " + temporary.string() + ": " + std::strerror(errno);
    // The text must go out in one complete write and reach the disk before the rename, so a crash
    // never leaves a partial file under the real name.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        // The reported error is close's when the write itself succeeded, and the write's
        // otherwise.
        return "cannot write " + temporary.string() + ": " + std::strerror(written ? errno : writeError);
    }
    // The temporary file sits in the same folder, so the rename stays on one file system and
    // replaces the file in one step.
    fs::rename(temporary, file, error);
    return error ? "cannot replace " + file.string() + ": " + error.message() : std::string();
}
