#pragma once
// What the launcher's tests share: one Qt application on the offscreen platform for the
// whole test program (QtTestEnvironment.h), folders of applications made to measure, and
// grabs saved for a person to look at.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/QtTestEnvironment.h"
#include "tests/support/TestSupport.h"

namespace launchertest {

namespace fs = std::filesystem;

// A package `folder`/`file` with `name` as its CFBundleName (none when empty) whose
// executable is `program` (a copy of a real program, or a script's text).
inline fs::path MakePackage(const fs::path& folder, const std::string& file, const std::string& name,
                            const std::string& program = "#!/bin/sh\n")
{
    const fs::path package = folder / file;
    const std::string base = file.substr(0, file.size() - 4);
    fs::create_directories(package / "Contents/MacOS");
    std::ofstream plist(package / "Contents/Info.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    if (!name.empty())
        plist << "\t<key>CFBundleName</key>\n\t<string>" << name << "</string>\n";
    plist << "\t<key>CFBundleExecutable</key>\n\t<string>" << base << "</string>\n</dict>\n</plist>\n";
    const fs::path executable = package / "Contents/MacOS" / base;
    if (fs::exists(program))
        fs::copy_file(program, executable);
    else
        std::ofstream(executable) << program;
    chmod(executable.c_str(), 0755);
    return package;
}

inline fs::path WriteFile(const fs::path& path, const std::string& content, mode_t mode = 0644)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
    chmod(path.c_str(), mode);
    return path;
}

// A grabbed window, saved for a person to look at.
inline void SaveForInspection(const QImage& image, const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / "varno-launcher-grabs";
    fs::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()));
}

} // namespace launchertest
