#pragma once
// What the disk image tests share: FSSpecs of real files, images made and detached
// with the package's tools, and a Resources folder whose hdiutil is a script that
// stands in for the real one, so a test can hold a burn where it wants it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "filesystem/UFile.h"
#include "platform/MacNames.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace imagetest {

namespace fs = std::filesystem;

using windowtest::PackageResources;

// The FSSpec of `path`, whose folder exists; the file itself need not.
inline FSSpec SpecOf(const fs::path& path)
{
    FSRef folderRef;
    FSSpec folder{};
    FSSpec spec{};
    long folderID = 0;
    Str255 name;
    MacNames::ToPascal(path.filename().string(), name);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.parent_path().c_str()), &folderRef, nullptr), noErr);
    EXPECT_EQ(UFile::ConvertFSRefToFSSpec(&folderRef, &folder), noErr);
    EXPECT_TRUE(UFile::GetFolderContentID(&folder, &folderID));
    UFile::MakeFileSpec(folder.vRefNum, folderID, name, &spec);
    return spec;
}

// An image of `megabytes` made by the package's creation tool, its root owned by root.
inline void MakeImage(const fs::path& image, const std::string& volumeName, int megabytes)
{
    const testsupport::ProcessResult made = testsupport::RunProcess(
        {(PackageResources() / "com.qor.createDiskImage").string(), std::to_string(megabytes), volumeName,
         image.string(), "0", "80"});
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    ASSERT_TRUE(fs::exists(image)) << made.output;
}

// The volume mounted at /media/NAME is detached when the object goes.
class StDetach {
public:
    explicit StDetach(const std::string& volumeName) : mMountPoint(fs::path("/media") / volumeName) {}
    ~StDetach()
    {
        if (testsupport::RunProcess({"mountpoint", "-q", mMountPoint.string()}).exitStatus == 0)
            testsupport::RunProcess({(PackageResources() / "hdiutil").string(), "detach", mMountPoint.string()});
    }
    StDetach(const StDetach&) = delete;
    StDetach& operator=(const StDetach&) = delete;

private:
    fs::path mMountPoint;
};

// The package's Resources with `hdiutil` replaced by a script. The script finds its
// folder of markers in $MARKS: it writes its arguments into "printed" once its output
// is out and into "term" when it gets SIGTERM, and ends when the test creates
// "release" or the folder goes.
class StandInResources {
public:
    explicit StandInResources(const std::string& output)
    {
        for (const auto& entry : fs::directory_iterator(PackageResources())) {
            if (entry.path().filename() != "hdiutil")
                fs::create_symlink(entry.path(), mFolder / entry.path().filename());
        }
        mFolder.WriteFile("hdiutil",
                          "#!/bin/sh\n"
                          "MARKS='" + Marks().string() + "'\n"
                          "trap 'echo \"$@\" > \"$MARKS/term\"; exit 143' TERM\n"
                          "printf '" + output + "'\n"
                          "echo \"$@\" > \"$MARKS/printed\"\n"
                          "while [ -d \"$MARKS\" ] && [ ! -e \"$MARKS/release\" ]; do sleep 0.05 & wait $!; done\n",
                          0755);
        fs::create_directories(Marks());
    }

    const fs::path& Folder() const { return mFolder.Path(); }
    fs::path Marks() const { return mFolder / "marks"; }
    bool Marked(const std::string& name) const { return fs::exists(Marks() / name); }
    void Release() const { std::ofstream(Marks() / "release") << ""; }

private:
    testsupport::TempFolder mFolder;
};

} // namespace imagetest
