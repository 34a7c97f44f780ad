/*
 * Tests how desktop entry files are read, run and listed. Each case writes a file into a fresh
 * temporary folder and reads it back with DesktopEntry::Read; an empty optional means the entry is
 * not offered. The tests cover which entries are shown, how CommandLine turns the Exec value into
 * arguments, how Name follows the default QLocale, how InFolder walks a folder tree, and whether
 * Launch starts in the entry's Path folder. Entry ends every file with an action group so the
 * tests can show that keys outside the main group are ignored.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "launcher/DesktopEntry.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

using namespace launchertest;

// Builds the file text: a comment line, then the main group with Type=Application and the given
// keys, then an action group whose Name must never win. Callers put several keys in one argument
// by joining them with newlines.
std::string Entry(const std::string& keys)
{
    return "# comment\n[Desktop Entry]\nType=Application\n" + keys + "\n[Desktop Action new]\nName=Not this\n";
}

// One file's whole content and whether Read should give an entry for it; `what` labels a failing
// case.
struct ShownCase {
    const char* what;
    std::string content;
    bool shown;
};

class DesktopEntryShown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(DesktopEntryShown, OffersWhatTheDesktopsMenusShow)
{
    // The OnlyShowIn and NotShowIn cases are written against XFCE, so the current desktop is set
    // before each read. The last argument of 1 overwrites any value already set, and the variable
    // stays set for the rest of the process.
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    testsupport::TempFolder folder;
    const fs::path file = WriteFile(folder / "app.desktop", GetParam().content);
    EXPECT_EQ(DesktopEntry::Read(QString::fromStdString(file.string())).has_value(), GetParam().shown)
        << GetParam().what;
}

// TryExec=true expects `true` to be found on PATH, while no-such-program-x must not be. The last
// case has its keys only in an action group, so a file with no main group is not shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryShown,
    ::testing::Values(ShownCase{"an application", Entry("Name=Files\nExec=true"), true},
                      ShownCase{"no display", Entry("Name=Files\nExec=true\nNoDisplay=true"), false},
                      ShownCase{"hidden", Entry("Name=Files\nExec=true\nHidden=true"), false},
                      ShownCase{"a link", "[Desktop Entry]\nType=Link\nName=Site\nURL=x", false},
                      ShownCase{"without a command", Entry("Name=Files"), false},
                      ShownCase{"without a name", Entry("Exec=true"), false},
                      ShownCase{"a missing TryExec", Entry("Name=Files\nExec=true\nTryExec=no-such-program-x"), false},
                      ShownCase{"a present TryExec", Entry("Name=Files\nExec=true\nTryExec=true"), true},
                      ShownCase{"only on another desktop", Entry("Name=F\nExec=true\nOnlyShowIn=GNOME;KDE;"), false},
                      ShownCase{"only on this desktop", Entry("Name=F\nExec=true\nOnlyShowIn=GNOME;XFCE;"), true},
                      ShownCase{"not on this desktop", Entry("Name=F\nExec=true\nNotShowIn=XFCE;"), false},
                      ShownCase{"keys of another group", "[Desktop Action x]\nType=Application\nName=A\nExec=true",
                                false}));

// The keys are appended after Name=My App. In `command`, the word FILE stands for the entry file's
// own path.
struct CommandCase {
    const char* what;
    std::string keys;
    QStringList command;
};

class DesktopEntryCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DesktopEntryCommand, RunsTheCommandLineAsTheDesktopDoes)
{
    testsupport::TempFolder folder;
    const fs::path file = WriteFile(folder / "app.desktop", Entry("Name=My App\n" + GetParam().keys));
    const auto entry = DesktopEntry::Read(QString::fromStdString(file.string()));
    ASSERT_TRUE(entry) << GetParam().what;
    QStringList expected = GetParam().command;
    // %k expands to the entry file's path, which is known only at run time, so FILE is replaced in
    // every expected argument before the compare.
    expected.replaceInStrings("FILE", QString::fromStdString(file.string()));
    EXPECT_EQ(entry->CommandLine(), expected) << GetParam().what;
}

// Worked case: "tool --title=%c --from %k 100%%" gives tool, --title=My App (%c is the Name),
// --from, the file path, and 100% (%% is one literal percent). %i becomes the two arguments --icon
// and the Icon value, or nothing when there is no Icon. %U and %f are dropped. Terminal=true puts
// x-terminal-emulator -e in front of the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryCommand,
    ::testing::Values(
        CommandCase{"file codes dropped", "Exec=editor %U --new-window %f", {"editor", "--new-window"}},
        CommandCase{"quoted arguments", R"(Exec="/opt/my app/run" "a \"quoted\" word" plain)",
                    {"/opt/my app/run", "a \"quoted\" word", "plain"}},
        CommandCase{"name, file and percent", "Exec=tool --title=%c --from %k 100%%",
                    {"tool", "--title=My App", "--from", "FILE", "100%"}},
        CommandCase{"icon code", "Icon=tool\nExec=tool %i", {"tool", "--icon", "tool"}},
        CommandCase{"icon code without icon", "Exec=tool %i", {"tool"}},
        CommandCase{"in a terminal", "Exec=htop\nTerminal=true", {"x-terminal-emulator", "-e", "htop"}}));

TEST(DesktopEntry, NamesAndIconsFollowTheLocale)
{
    testsupport::TempFolder folder;
    const fs::path file = WriteFile(folder / "app.desktop",
                                    Entry("Name=Files\nName[de]=Dateien\nName[de_CH]=Dateie\nIcon=files\nExec=true"));
    // The default locale is saved and restored so later tests see it unchanged. Each Read runs
    // while its locale is the default. de_DE has no exact key and falls back to Name[de], de_CH
    // matches Name[de_CH] exactly, and the C locale gets the plain Name.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto german = DesktopEntry::Read(QString::fromStdString(file.string()));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    const auto swiss = DesktopEntry::Read(QString::fromStdString(file.string()));
    QLocale::setDefault(QLocale::c());
    const auto plain = DesktopEntry::Read(QString::fromStdString(file.string()));
    QLocale::setDefault(saved);
    ASSERT_TRUE(german && swiss && plain);
    EXPECT_EQ(german->Name(), "Dateien");
    EXPECT_EQ(swiss->Name(), "Dateie");
    EXPECT_EQ(plain->Name(), "Files");
    EXPECT_EQ(plain->Icon(), "files");
}

// Only .desktop files count, so notes.txt is skipped even though its content is valid. The kde/
// subfolder is searched, NoDisplay entries are left out, and the result is in name order.
TEST(DesktopEntry, ListsAFolderAndItsSubfoldersByName)
{
    testsupport::TempFolder folder;
    WriteFile(folder / "b.desktop", Entry("Name=beta\nExec=true"));
    WriteFile(folder / "kde/a.desktop", Entry("Name=Alpha\nExec=true"));
    WriteFile(folder / "c.desktop", Entry("Name=Gamma\nExec=true\nNoDisplay=true"));
    WriteFile(folder / "notes.txt", Entry("Name=Delta\nExec=true"));
    QStringList names;
    for (const DesktopEntry& entry : DesktopEntry::InFolder(QString::fromStdString(folder.Path().string())))
        names.append(entry.Name());
    EXPECT_EQ(names, (QStringList{"Alpha", "beta"}));
}

TEST(DesktopEntry, LaunchesInItsWorkingFolder)
{
    testsupport::TempFolder folder;
    fs::create_directories(folder / "work");
    // The command writes pwd into a relative file, so done.txt lands in work/ only when the
    // process starts with Path as its working folder.
    const fs::path file = WriteFile(folder / "app.desktop",
                                    Entry("Name=Touch\nExec=/bin/sh -c \"pwd > done.txt\"\nPath=" +
                                          (folder / "work").string()));
    const auto entry = DesktopEntry::Read(QString::fromStdString(file.string()));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->Launch());
    // Launch does not wait for the process, so the file is polled until it has content. Its text
    // must then be the work path followed by pwd's newline.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(folder / "work/done.txt") != ""; }));
    EXPECT_EQ(testsupport::ReadFile(folder / "work/done.txt"), (folder / "work").string() + "\n");
}

} // namespace
