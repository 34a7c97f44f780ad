/*
 * Tests ApplicationsList's scan of a folder and ApplicationPackage's reading of a bundle's
 * Info.plist, using temporary folders filled by MakePackage and WriteFile. AtPath gets the folder
 * path with a trailing slash and two true flags. It must name each package by its bundle name,
 * each executable program by its file name, and each subfolder only when something runnable lies
 * below it. The name given to the ApplicationsList constructor is the package left out, and folder
 * links that point back up the tree must not start an endless walk.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "launcher/ApplicationPackage.h"
#include "launcher/ApplicationsList.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

using namespace launchertest;
using Type = ApplicationRecord::Type;

class ApplicationsListTest : public ::testing::Test {
protected:
    QList<ApplicationRecord> List(const fs::path& relative = {}) const
    {
        // An empty relative path lists the fixture's folder itself; otherwise the named subfolder
        // is listed.
        const fs::path folder = relative.empty() ? mFolder.Path() : mFolder / relative.string();
        return ApplicationsList("ZVLauncher").AtPath(QString::fromStdString(folder.string() + "/"), true, true);
    }
    QString Path(const std::string& relative) const { return QString::fromStdString((mFolder / relative).string()); }

    testsupport::TempFolder mFolder;
};

TEST_F(ApplicationsListTest, ListsPackagesByBundleNameAndFilesByFileName)
{
    MakePackage(mFolder.Path(), "Editor.app", "Text Editor");
    MakePackage(mFolder.Path(), "Nameless.app", "");
    WriteFile(mFolder / "rescue-shell", "#!/bin/sh\n", 0755);
    fs::copy_file("/bin/true", mFolder / "true-tool");

    QList<ApplicationRecord> records = List();
    // The records are sorted by name because directory order is not fixed. QString ordering puts
    // capitals first: "Nameless", "Text Editor", "rescue-shell", "true-tool". Nameless has an
    // empty bundle name, so its folder name without ".app" is used instead.
    std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.name < b.name; });
    const QList<ApplicationRecord> expected = {
        {"Nameless", Path("Nameless.app"), Type::Application},
        {"Text Editor", Path("Editor.app"), Type::Application},
        {"rescue-shell", Path("rescue-shell"), Type::Application},
        {"true-tool", Path("true-tool"), Type::Application},
    };
    EXPECT_EQ(records, expected);
}

TEST_F(ApplicationsListTest, KeepsTheDirectorysOrder)
{
    for (const char* name : {"b.app", "a.app", "d.app", "c.app", "e.app", "0.app"})
        MakePackage(mFolder.Path(), name, name);
    QStringList expected;
    // The expectation follows the directory iterator's own order, so the listing must not re-sort.
    for (const auto& entry : fs::directory_iterator(mFolder.Path()))
        expected.append(QString::fromStdString(entry.path().string()));
    QStringList listed;
    for (const ApplicationRecord& record : List())
        listed.append(record.fullPath);
    EXPECT_EQ(listed, expected);
}

struct FolderCase {
    const char* what;
    std::vector<std::string> files; // "x.app" packages, "*x" scripts, "!x" executable documents, others documents
    // Whether the top folder must show exactly one Directory record, for Tools.
    bool listed;
};

class FolderListing : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderListing, ListsAFolderOnlyWhenItLeadsToAnApplication)
{
    testsupport::TempFolder folder;
    fs::create_directories(folder / "Tools");
    for (const std::string& file : GetParam().files) {
        const fs::path path = folder / ("Tools/" + file);
        // ".app" is checked first and the stem becomes the bundle name. The "*" and "!" prefixes
        // are stripped: "*" writes an executable shell script, "!" writes plain text with the
        // execute bit set, and anything else is a 0644 document.
        if (file.ends_with(".app"))
            MakePackage(path.parent_path(), path.filename().string(), path.stem().string());
        else if (path.filename().string().starts_with("*"))
            WriteFile(path.parent_path() / path.filename().string().substr(1), "#!/bin/sh\n", 0755);
        else if (path.filename().string().starts_with("!"))
            WriteFile(path.parent_path() / path.filename().string().substr(1), "plain text", 0755);
        else
            WriteFile(path, "text", 0644);
    }
    const QList<ApplicationRecord> records =
        ApplicationsList("ZVLauncher").AtPath(QString::fromStdString(folder.Path().string() + "/"), true, true);
    EXPECT_EQ(records.size(), GetParam().listed ? 1 : 0) << GetParam().what;
    if (GetParam().listed && !records.isEmpty()) {
        EXPECT_EQ(records.first().type, Type::Directory) << GetParam().what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderListing,
    ::testing::Values(FolderCase{"documents only", {"read me.txt", "notes/todo.txt"}, false},
                      FolderCase{"a document with an execute bit is no program", {"sub/!data.bin"}, false},
                      FolderCase{"empty", {}, false},
                      FolderCase{"an application two folders deep", {"a/b/Deep.app", "a/doc.txt"}, true},
                      FolderCase{"a script", {"*run"}, true},
                      FolderCase{"only the launcher itself", {"ZVLauncher.app"}, false}));

TEST_F(ApplicationsListTest, ExpandsAFolderTwoLevelsDown)
{
    MakePackage(mFolder / "Outer/Inner", "Deep.app", "Deep");
    WriteFile(mFolder / "Outer/readme.txt", "text");
    const QList<ApplicationRecord> top = List();
    // Each level shows only the next folder on the way to Deep.app; readme.txt never appears.
    ASSERT_EQ(top, (QList<ApplicationRecord>{{"Outer", Path("Outer"), Type::Directory}}));
    EXPECT_EQ(List("Outer"), (QList<ApplicationRecord>{{"Inner", Path("Outer/Inner"), Type::Directory}}));
    EXPECT_EQ(List("Outer/Inner"),
              (QList<ApplicationRecord>{{"Deep", Path("Outer/Inner/Deep.app"), Type::Application}}));
}

TEST_F(ApplicationsListTest, LeavesOutTheLaunchersOwnPackage)
{
    MakePackage(mFolder.Path(), "ZVLauncher.app", "ZVLauncher");
    MakePackage(mFolder.Path(), "Other.app", "Other");
    EXPECT_EQ(List(), (QList<ApplicationRecord>{{"Other", Path("Other.app"), Type::Application}}));
}

TEST_F(ApplicationsListTest, AFolderLinkedBackUpIsNotListedAndEndsTheWalk)
{
    fs::create_directories(mFolder / "Loop");
    // Both links lead back to the top folder, and the only other file is a document, so the whole
    // listing must be empty and the walk must end.
    fs::create_directory_symlink(mFolder.Path(), mFolder / "Loop/up");
    fs::create_directory_symlink(mFolder.Path(), mFolder / "self");
    WriteFile(mFolder / "Loop/notes.txt", "text");
    EXPECT_TRUE(List().isEmpty());
}

TEST_F(ApplicationsListTest, FollowsALinkedFolder)
{
    testsupport::TempFolder elsewhere;
    MakePackage(elsewhere.Path(), "Far.app", "Far");
    fs::create_directory_symlink(elsewhere.Path(), mFolder / "Linked");
    // A link to a folder holding a package is listed as a Directory under the link's own name and
    // path.
    EXPECT_EQ(List(), (QList<ApplicationRecord>{{"Linked", Path("Linked"), Type::Directory}}));
}

TEST(ApplicationPackage, ReadsTheTopLevelStringEntriesOnly)
{
    testsupport::TempFolder folder;
    const fs::path package = folder / "Tool.app";
    // The CFBundleName inside the nested dict must be ignored, and the integer CFBundleVersion
    // must read as an empty string.
    WriteFile(package / "Contents/Info.plist",
              "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "  <key>Nested</key>\n  <dict><key>CFBundleName</key><string>Wrong</string></dict>\n"
              "  <key>CFBundleVersion</key>\n  <integer>3</integer>\n"
              "  <key>CFBundleName</key>\n  <string>Right &amp; Proper</string>\n"
              "  <key>CFBundleIconFile</key>\n  <string>tool</string>\n"
              "</dict>\n</plist>\n");
    WriteFile(package / "Contents/Resources/tool.png", "png");
    const ApplicationPackage info(QString::fromStdString(package.string()));
    // The &amp; entity is decoded.
    EXPECT_EQ(info.Name(), "Right & Proper");
    EXPECT_EQ(info.InfoString("CFBundleVersion"), "");
    // With no executable named in the file, the executable is Contents/MacOS/ followed by the
    // package folder name without ".app".
    EXPECT_EQ(info.Executable(), QString::fromStdString((package / "Contents/MacOS/Tool").string()));
    // The icon name "tool" has no extension and resolves to tool.png in Contents/Resources.
    EXPECT_EQ(info.IconFile(), QString::fromStdString((package / "Contents/Resources/tool.png").string()));
}

TEST(ApplicationPackage, AnUnreadableInformationFileGivesTheFolderName)
{
    testsupport::TempFolder folder;
    // A truncated Info.plist makes Name fall back to the folder name without ".app".
    WriteFile(folder / "Broken.app/Contents/Info.plist", "<plist><dict><key>CFBundleName</key><str");
    EXPECT_EQ(ApplicationPackage(QString::fromStdString((folder / "Broken.app").string())).Name(), "Broken");
}

} // namespace
