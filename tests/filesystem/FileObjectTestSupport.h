#pragma once
// What the file object tests share: FSSpecs by path and the trash of a volume.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/platform/FilesTestSupport.h"

namespace fileobjecttest {

using filestest::PString;

inline FSSpec SpecOf(const std::filesystem::path& path)
{
    FSRef ref = filestest::RefOf(path);
    FSSpec spec{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr) << path;
    return spec;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// `depth` folders named `name`, one inside the other below `top`, each beside a file
// "z.txt" holding "z". Made through descriptors, so with long names the chain goes
// deeper than any path the kernel takes.
inline void MakeChainThroughDescriptors(const std::filesystem::path& top, const std::string& name, int depth)
{
    int folder = open(top.c_str(), O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << top;
    for (int level = 0; level < depth; ++level) {
        const int file = openat(folder, "z.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool written = file >= 0 && write(file, "z", 1) == 1;
        if (file >= 0)
            close(file);
        const int inner = written && mkdirat(folder, name.c_str(), 0755) == 0
                              ? openat(folder, name.c_str(), O_DIRECTORY | O_CLOEXEC)
                              : -1;
        close(folder);
        ASSERT_GE(inner, 0) << "level " << level;
        folder = inner;
    }
    close(folder);
}

inline void Lock(const std::filesystem::path& path, bool locked = true)
{
    const FSSpec spec = SpecOf(path);
    ASSERT_EQ(locked ? FSpSetFLock(&spec) : FSpRstFLock(&spec), noErr) << path;
}

// The names in the trash's files folder of the volume, for the running user.
inline std::vector<std::string> TrashContent(const testsupport::LoopVolume& volume)
{
    std::vector<std::string> names;
    const auto files = volume / (".Trash-" + std::to_string(getuid()) + "/files");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(files, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace fileobjecttest
