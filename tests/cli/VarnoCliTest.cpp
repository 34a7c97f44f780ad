// varno-cli, run as a program on real folders and loop-mounted volumes.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CBaseFileThread.h"
#include "engine/UReportFile.h"
#include "platform/MacRoman.h"
#include "tests/support/FileLease.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "toolkit/CListStructs.h"

namespace fs = std::filesystem;
using testsupport::FileLease;
using testsupport::LoopVolume;
using testsupport::ProcessResult;
using testsupport::TempFolder;

namespace {

// The exit statuses the tests expect of varno-cli: a run that finished, a run with errors, a
// refused run (the status a run cancelled by an interrupt also ends with), and wrong usage.
constexpr int kFinished = 0;
constexpr int kErrors = 1;
constexpr int kRefused = 2;
constexpr int kBadUsage = 64;

// The report file a run leaves at the top of what it wrote: the destination's root, or the --into
// folder.
const char kReportName[] = "Varno Report";

std::string CliPath()
{
    return (testsupport::PackagePath() / "Contents/MacOS/varno-cli").string();
}

// What varno-cli printed. In the sanitizer build the runtime adds a note of its own
// ("==PID==WARNING: ASan ...") on standard error, which is not the program's output.
ProcessResult Cli(std::vector<std::string> arguments, const std::string& input = {})
{
    // RunProcess takes the whole command, with the program's path first.
    arguments.insert(arguments.begin(), CliPath());
    ProcessResult result = testsupport::RunProcess(arguments, input);
    std::string output;
    // Splits the combined output into lines that keep their newline. A last line without a newline
    // runs to the end of the text.
    for (std::size_t start = 0; start < result.output.size();) {
        const std::size_t lineEnd = result.output.find('\n', start);
        const std::size_t end = lineEnd == std::string::npos ? result.output.size() : lineEnd + 1;
        const std::string_view line(result.output.data() + start, end - start);
        // A line is dropped only if it both starts with "==" and holds the sanitizer's warning. So
        // "==12==WARNING: ASan ..." goes, while a program line such as "== total" stays.
        if (!line.starts_with("==") || line.find("==WARNING: ASan") == std::string_view::npos)
            output.append(line);
        start = end;
    }
    result.output = std::move(output);
    return result;
}

// Volume names unique to this process and test, short enough for ext4 and vfat labels.
std::string UniqueLabel()
{
    // getpid keeps labels apart between test processes that run at the same time, and the counter
    // keeps them apart within one process. For example, process 4321 gets "C4321N1", then
    // "C4321N2".
    static int count = 0;
    return "C" + std::to_string(getpid()) + "N" + std::to_string(++count);
}

void Write(const fs::path& path, const std::string& content)
{
    // Parent folders are made first, so one call can write "a/b/deep.txt" into an empty folder.
    fs::create_directories(path.parent_path());
    // Binary mode writes the content byte for byte. The stream closes at the end of the statement,
    // so the file is complete when Write returns.
    std::ofstream(path, std::ios::binary) << content;
}

void SetModificationTime(const fs::path& path, time_t seconds)
{
    // Access and modification times both take `seconds`. AT_SYMLINK_NOFOLLOW sets a link's own
    // times rather than its target's.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Every item below `folder`, as relative paths, sorted.
std::vector<std::string> Items(const fs::path& folder)
{
    std::vector<std::string> items;
    // The iterator does not descend through links, so "link" is listed once, as itself. Sorting
    // makes two listings comparable whatever order the directories return.
    for (const auto& item : fs::recursive_directory_iterator(folder))
        items.push_back(fs::relative(item.path(), folder).string());
    std::sort(items.begin(), items.end());
    return items;
}

std::vector<std::string> ItemsTakingPart(const fs::path& folder)
{
    std::vector<std::string> items = Items(folder);
    // Leaves out what is not part of a copy: the run's report, and ext4's lost+found with anything
    // beneath it.
    std::erase_if(items, [](const std::string& item) { return item == kReportName || item.starts_with("lost+found"); });
    return items;
}

void MakeSampleTree(const fs::path& root)
{
    // Three files, an empty folder and a relative link to one of the files; the first clone of
    // this tree reports 4 new files.
    Write(root / "a/b/deep.txt", "deep");
    Write(root / "a/one.txt", "one");
    Write(root / "two.bin", std::string(300000, 'x'));
    fs::create_directories(root / "empty");
    fs::create_symlink("a/one.txt", root / "link");
}

std::string Output(const ProcessResult& result)
{
    // Puts the exit status before the output, for failure messages.
    return "exit " + std::to_string(result.exitStatus) + ":\n" + result.output;
}

TEST(VarnoCliTest, BadUsageExitsWith64AndWritesNothing)
{
    TempFolder folder;
    const std::string source = (folder / "source").string();
    const std::string destination = (folder / "destination").string();
    MakeSampleTree(source);
    fs::create_directories(destination);
    // Each command must be refused as wrong usage. The cases are: no command, an unknown command,
    // extra words, a missing destination, options that are unknown, incomplete, repeated or given
    // a value, --into with a nested or over-long name or beside --keep-root-items, --bless on two
    // folders, a source that does not exist, a destination that is a file, a restore from a
    // missing folder, and report without its file or with an unknown format.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"volumes", "extra"},
        {"clone", source},
        {"clone", source, destination, "--frobnicate"},
        {"clone", source, destination, "--into"},
        {"clone", source, destination, "--yes", "--yes"},
        {"clone", source, destination, "--into", "x", "--keep-root-items"},
        {"clone", source, destination, "--into", "a/b"},
        {"clone", source, destination, "--into", std::string(32, 'n')},
        {"clone", source, destination, "--bless"},
        {"clone", source, destination, "--yes=1"},
        {"clone", (folder / "missing").string(), destination},
        {"clone", source, (folder / "source/two.bin").string()},
        {"restore", source, destination, "--from-folder", "missing"},
        {"report"},
        {"report", "a", "--xml"},
    };
    for (const auto& arguments : cases) {
        // The words are joined to name the case in a failure message.
        std::string line;
        for (const auto& word : arguments)
            line += word + " ";
        const ProcessResult result = Cli(arguments);
        EXPECT_EQ(result.exitStatus, kBadUsage) << line << Output(result);
        // rfind from position 0 can only match at the start, so this checks that every refusal
        // begins with the program's name.
        EXPECT_EQ(result.output.rfind("varno-cli: ", 0), 0u) << line << Output(result);
    }
    // Checked once after all cases: no refused command wrote into the destination.
    EXPECT_TRUE(fs::is_empty(destination));
    // --help is not wrong usage; it exits with 0.
    EXPECT_EQ(Cli({"--help"}).exitStatus, kFinished);
}

// The volume's line of `varno-cli volumes`, empty when it is not listed.
std::string VolumeLine(const std::string& label)
{
    const ProcessResult result = Cli({"volumes"});
    EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
    // The leading newline and trailing space match a whole label at the start of a line. So
    // "C12N1" does not match the line of "C12N10".
    std::size_t start = result.output.find("\n" + label + " ");
    if (start == std::string::npos)
        return {};
    // Steps past the newline to the label's first character.
    ++start;
    // On a last line without a newline, find returns npos, and the length then covers the rest of
    // the text.
    return result.output.substr(start, result.output.find('\n', start) - start);
}

TEST(VarnoCliTest, VolumesShowSizesFilesAndMarks)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    const std::string plainLabel = UniqueLabel();
    const std::string lockedLabel = UniqueLabel();
    // Held by pointer so it can be unmounted before the test ends, to check that it leaves the
    // list.
    auto plain = std::make_unique<LoopVolume>(plainLabel, LoopVolume::Kind::Ext4, 16);
    // Mounted with the option "ro", which the list shows as locked.
    LoopVolume locked(lockedLabel, LoopVolume::Kind::Ext4, 16, {}, "ro");
    Write(*plain / "file", "x");

    const std::string plainLine = VolumeLine(plainLabel);
    EXPECT_NE(plainLine.find(plain->MountPoint().string()), std::string::npos) << plainLine;
    EXPECT_NE(plainLine.find(" MB "), std::string::npos) << plainLine;
    // A plain volume shows "  -" at the end of its line, where the other volumes below show their
    // marks.
    EXPECT_EQ(plainLine.substr(plainLine.size() - 3), "  -") << plainLine;
    EXPECT_NE(VolumeLine(lockedLabel).find("locked"), std::string::npos) << VolumeLine(lockedLabel);
    // vfat needs kernel support; without it this case is left out.
    if (LoopVolume::Supported(LoopVolume::Kind::Vfat)) {
        const std::string vfatLabel = UniqueLabel();
        LoopVolume vfat(vfatLabel, LoopVolume::Kind::Vfat, 16);
        EXPECT_NE(VolumeLine(vfatLabel).find("ignores-ownership"), std::string::npos) << VolumeLine(vfatLabel);
    }
    // Destroying the LoopVolume takes the volume away, and it is then no longer listed.
    plain.reset();
    EXPECT_EQ(VolumeLine(plainLabel), "");
}

std::string Json(const fs::path& report)
{
    // Returns the report as --json. A failed exit is recorded as a test failure, and the output is
    // returned either way.
    const ProcessResult result = Cli({"report", report.string(), "--json"});
    EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
    return result.output;
}

TEST(VarnoCliTest, ClonesAVolumeByNameThenUpdatesIt)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    const std::string destinationLabel = UniqueLabel();
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    LoopVolume destination(destinationLabel, LoopVolume::Kind::Ext4, 24);
    MakeSampleTree(source.MountPoint());

    // The destination is named by its label, not its mount point.
    ProcessResult result = Cli({"clone", source.MountPoint().string(), destinationLabel});
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    // Both sides are listed without the report and lost+found, which a volume can hold on its own.
    EXPECT_EQ(ItemsTakingPart(destination.MountPoint()), ItemsTakingPart(source.MountPoint()));
    EXPECT_EQ(fs::read_symlink(destination / "link"), "a/one.txt");
    EXPECT_EQ(testsupport::ReadFile(destination / "two.bin"), std::string(300000, 'x'));
    EXPECT_NE(result.output.find("Report: " + (destination / kReportName).string()), std::string::npos)
        << Output(result);
    // The three files and the link count as 4 new files.
    EXPECT_NE(Json(destination / kReportName).find("\"newFiles\": 4,"), std::string::npos);

    Write(source / "a/one.txt", "one, changed");
    // Moves the modification time 30 seconds ahead, so the update sees the file as changed.
    fs::last_write_time(source / "a/one.txt", fs::last_write_time(source / "a/one.txt") + std::chrono::seconds(30));
    // A file gone from the source must be deleted from the copy by the update.
    fs::remove(source / "two.bin");
    result = Cli({"clone", source.MountPoint().string(), destinationLabel});
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    EXPECT_EQ(testsupport::ReadFile(destination / "a/one.txt"), "one, changed");
    EXPECT_FALSE(fs::exists(destination / "two.bin"));
    const std::string json = Json(destination / kReportName);
    EXPECT_NE(json.find("\"replacedFiles\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"deletedFiles\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"finished\": true,"), std::string::npos) << json;
}

// The "actions" records of a --json run, without the report that follows them.
std::string Actions(const std::string& json)
{
    // When there is no report, find returns npos and the whole text is kept.
    const std::size_t end = json.find("\"report\":");
    return json.substr(0, end);
}

TEST(VarnoCliTest, DryRunListsWhatTheRunThenDoesAndChangesNothing)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    MakeSampleTree(source.MountPoint());
    Write(source / "gone/inside.txt", "deleted with its folder");
    // This hard link exists at the first clone, so later only the new third name is reported as
    // linked.
    fs::create_hard_link(source / "a/one.txt", source / "one-too.txt");
    const std::vector<std::string> clone = {"clone", source.MountPoint().string(), destination.MountPoint().string()};
    ASSERT_EQ(Cli(clone).exitStatus, kFinished);

    // Each change below gives one kind of line: a newer file is replaced, a mode change is
    // metadata only, a new file is new, a third name for a/one.txt is linked, and the removed
    // folder and link are deleted.
    Write(source / "a/b/deep.txt", "deep, changed");
    fs::last_write_time(source / "a/b/deep.txt", fs::last_write_time(source / "a/b/deep.txt") + std::chrono::hours(2));
    fs::permissions(source / "two.bin", fs::perms::owner_read);
    Write(source / "new.txt", "new");
    fs::create_hard_link(source / "a/one.txt", source / "z-also.txt");
    fs::remove_all(source / "gone");
    fs::remove(source / "link");

    const auto before = testsupport::TreeState(destination.MountPoint());
    std::vector<std::string> preview = clone;
    preview.push_back("--dry-run");
    const ProcessResult text = Cli(preview);
    ASSERT_EQ(text.exitStatus, kFinished) << Output(text);
    // Lines come in path order, not grouped by kind. A deleted folder is one line ending in "/",
    // without its content, and a blank line ends the list.
    const std::string expected = "replaced  a/b/deep.txt\n"
                                 "deleted   gone/\n"
                                 "deleted   link\n"
                                 "new       new.txt\n"
                                 "metadata  two.bin\n"
                                 "linked    z-also.txt\n"
                                 "\n";
    EXPECT_TRUE(text.output.starts_with(expected)) << Output(text);
    // The 2 new are new.txt and z-also.txt, and the 2 deleted are gone/ and link. The linked item
    // is counted among the new ones.
    EXPECT_NE(text.output.find("2 new, 1 replaced, 2 deleted, 0 errors\n1 of them linked"), std::string::npos)
        << Output(text);
    // A dry run writes no report.
    EXPECT_EQ(text.output.find("Report:"), std::string::npos) << Output(text);

    preview.push_back("--json");
    const ProcessResult previewJson = Cli(preview);
    ASSERT_EQ(previewJson.exitStatus, kFinished) << Output(previewJson);
    // Compared after the --json preview as well, so neither preview changed the destination.
    EXPECT_EQ(testsupport::TreeState(destination.MountPoint()), before) << "the preview changed the destination";

    std::vector<std::string> run = clone;
    run.push_back("--json");
    run.push_back("--yes");
    const ProcessResult runJson = Cli(run);
    ASSERT_EQ(runJson.exitStatus, kFinished) << Output(runJson);
    EXPECT_NE(Actions(runJson.output).find("{\"action\": \"metadata\", \"path\": \"two.bin\"}"), std::string::npos)
        << Output(runJson);
    // The preview lists exactly what the confirmed run then did.
    EXPECT_EQ(Actions(previewJson.output), Actions(runJson.output));
    EXPECT_NE(runJson.output.find("\"linkedFiles\": 1,"), std::string::npos) << Output(runJson);
    // After the run, source and destination differ only in the report and lost+found.
    EXPECT_EQ(testsupport::CopyDifferences(source.MountPoint(), destination.MountPoint(),
                                           {std::string("/") + kReportName, "/lost+found"}),
              std::vector<std::string>{});
}

TEST(VarnoCliTest, DryRunOfARestoreAsksNothingAndLeavesTheTargetAsItWas)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume backup(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    LoopVolume target(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    Write(backup / "file.txt", "from the backup");
    Write(target / "file.txt", "damaged");
    // The target's file is 30 hours older than the backup's, so the restore would replace it.
    fs::last_write_time(target / "file.txt", fs::last_write_time(backup / "file.txt") - std::chrono::hours(30));
    Write(target / "extra.txt", "only here");
    const auto before = testsupport::TreeState(target.MountPoint());
    // There is no --yes and no input, yet a dry run still finishes, because it asks nothing.
    const ProcessResult result =
        Cli({"restore", backup.MountPoint().string(), target.MountPoint().string(), "--dry-run"});
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    // extra.txt exists only on the target, so it would be deleted. The list is in path order.
    EXPECT_TRUE(result.output.starts_with("deleted   extra.txt\nreplaced  file.txt\n")) << Output(result);
    EXPECT_EQ(testsupport::TreeState(target.MountPoint()), before);
}

TEST(VarnoCliTest, BlessesTheClonedVolumeWhenAsked)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    // The bless names this file's folder in .varno-bless at the copy's root, as checked below.
    Write(source / "System/Library/CoreServices/boot.efi", "boot");
    const ProcessResult result =
        Cli({"clone", source.MountPoint().string(), destination.MountPoint().string(), "--bless"});
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    EXPECT_EQ(result.output.find("could not be blessed"), std::string::npos) << Output(result);
    EXPECT_NE(testsupport::ReadFile(destination / ".varno-bless").find("folder=/System/Library/CoreServices\n"),
              std::string::npos);
}

TEST(VarnoCliTest, ClonesIntoANamedFolderOfTheSameVolume)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume volume(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    MakeSampleTree(volume.MountPoint());
    // Source and destination are the same volume. --into puts the copy in its folder Backup, which
    // the run does not copy into itself.
    const ProcessResult result = Cli({"clone", volume.MountPoint().string(), volume.MountPoint().string(),
                                      "--into", "Backup"});
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    EXPECT_EQ(testsupport::ReadFile(volume / "Backup/a/b/deep.txt"), "deep");
    EXPECT_FALSE(fs::exists(volume / "Backup/Backup"));
    // The report goes into the --into folder, not the volume's root.
    EXPECT_TRUE(fs::exists(volume / "Backup" / kReportName));
}

TEST(VarnoCliTest, RestoresFromAFolderWithoutDeletingAfterConfirmation)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume backup(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    LoopVolume target(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    MakeSampleTree(backup / "Saved");
    Write(target / "keep.txt", "mine");
    const std::vector<std::string> restore = {"restore", backup.MountPoint().string(), target.MountPoint().string(),
                                              "--from-folder", "Saved", "--no-deletions"};

    // Without a terminal and without --yes, the question is answered no.
    ProcessResult result = Cli(restore, "y\n");
    EXPECT_EQ(result.exitStatus, kRefused) << Output(result);
    EXPECT_NE(result.output.find("--yes"), std::string::npos) << Output(result);
    // The refused run made nothing on the target.
    EXPECT_FALSE(fs::exists(target / "a"));

    std::vector<std::string> confirmed = restore;
    confirmed.push_back("--yes");
    result = Cli(confirmed);
    ASSERT_EQ(result.exitStatus, kFinished) << Output(result);
    EXPECT_EQ(testsupport::ReadFile(target / "a/b/deep.txt"), "deep");
    // --no-deletions keeps what only the target holds.
    EXPECT_EQ(testsupport::ReadFile(target / "keep.txt"), "mine");
}

TEST(VarnoCliTest, ARunWithFailuresEndsWithStatus1AndTheirOutline)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    TempFolder folder;
    Write(folder / "source/sub/a", "a");
    Write(folder / "source/sub/b", "b");
    fs::create_directories(folder / "destination/sub");
    // The folders' own times agree: only the two copies fail.
    SetModificationTime(folder / "source/sub", 1300000000);
    SetModificationTime(folder / "destination/sub", 1300000000);
    // With the immutable flag on the destination's folder, nothing can be made in it, so both new
    // files fail.
    const testsupport::StImmutable locked(folder / "destination/sub");
    // Some file systems under /tmp cannot set the flag; the test is then skipped.
    if (!locked.mSet)
        GTEST_SKIP() << "the file system of /tmp has no immutable flag";
    const ProcessResult result = Cli({"clone", (folder / "source").string(), (folder / "destination").string()});
    EXPECT_EQ(result.exitStatus, kErrors) << Output(result);
    EXPECT_NE(result.output.find("2 errors\n"), std::string::npos) << Output(result);
    // The outline names the folder, then each failed file indented beneath it with its message in
    // brackets. Only the start of b's line is checked.
    EXPECT_NE(result.output.find("Failures:\n  sub/\n    a  [Creating the temporary copy failed]\n    b  ["),
              std::string::npos)
        << Output(result);
    EXPECT_NE(Json(folder / "destination" / kReportName).find("\"errors\": 2,"), std::string::npos);
}

// A folder whose times cannot be set leaves the copy incomplete, whatever its content.
TEST(VarnoCliTest, AFolderWhoseTimesCannotBeSetEndsWithStatus1UnderItsName)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    TempFolder folder;
    for (const char* side : {"source", "destination"}) {
        Write(folder / side / "sub/file.txt", "same");
        SetModificationTime(folder / side / "sub/file.txt", 1300000000);
    }
    // Only the source's folder gets the old time. The destination's folder therefore differs, and
    // the run must set its times, which the immutable flag forbids.
    SetModificationTime(folder / "source/sub", 1300000000);
    const testsupport::StImmutable locked(folder / "destination/sub");
    if (!locked.mSet)
        GTEST_SKIP() << "the file system of /tmp has no immutable flag";
    const ProcessResult result = Cli({"clone", (folder / "source").string(), (folder / "destination").string()});
    EXPECT_EQ(result.exitStatus, kErrors) << Output(result);
    // Nothing is copied, since the files already match; the one error is the folder's own.
    EXPECT_NE(result.output.find("0 new, 0 replaced, 0 deleted, 1 errors\n"), std::string::npos) << Output(result);
    EXPECT_NE(result.output.find("Failures:\n  sub/  [Writing the copy failed]\n"), std::string::npos)
        << Output(result);
    const std::string json = Json(folder / "destination" / kReportName);
    EXPECT_NE(json.find("\"errors\": 1,"), std::string::npos) << json;
    // In the JSON, the folder's failure is its own entry at level 0, with its error class and
    // message.
    EXPECT_NE(json.find("{\"level\": 0, \"kind\": \"folder\", \"errorClass\": 5, \"error\": \"Writing the copy "
                        "failed\", \"name\": \"sub\"}"),
              std::string::npos)
        << json;
}

// Copies whose close fails (network volumes report there): the run counts them and
// neither the new file nor a replacement takes the name; the old copy stays.
TEST(VarnoCliTest, ACopyWhoseCloseFailsIsAnErrorAndTakesNoName)
{
    TempFolder folder;
    const std::string failing(54321, 'c'); // the size the preloaded close fails for
    Write(folder / "source/new.txt", failing);
    Write(folder / "source/replaced.txt", failing);
    // A file of another size closes normally and is written, so only closes of the chosen size
    // fail.
    Write(folder / "source/written.txt", "written");
    Write(folder / "destination/replaced.txt", "old");
    // The old copy gets an old time, so the run tries to replace it.
    const timespec past[2] = {{1300000000, 0}, {1300000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "destination/replaced.txt").c_str(), past, 0), 0);

    // env preloads the close of FailingClose.cpp (the library named by FAILING_CLOSE) and sets the
    // size to fail. The ASAN_OPTIONS setting lets a sanitizer build start with another library
    // loaded ahead of its runtime.
    const ProcessResult result = testsupport::RunProcess(
        {"env", std::string("LD_PRELOAD=") + FAILING_CLOSE, "VARNO_FAIL_CLOSE_SIZE=" + std::to_string(failing.size()),
         "ASAN_OPTIONS=verify_asan_link_order=0", CliPath(), "clone", (folder / "source").string(),
         (folder / "destination").string()});
    EXPECT_EQ(result.exitStatus, kErrors) << Output(result);
    EXPECT_NE(result.output.find("2 errors\n"), std::string::npos) << Output(result);
    EXPECT_NE(result.output.find("Failures:\n  new.txt  [Writing the copy failed]\n"
                                 "  replaced.txt  [Writing the copy failed]\n"),
              std::string::npos)
        << Output(result);
    // The new file never took its name, and the replaced one kept its old content.
    EXPECT_FALSE(fs::exists(folder / "destination/new.txt"));
    EXPECT_EQ(testsupport::ReadFile(folder / "destination/replaced.txt"), "old");
    EXPECT_EQ(testsupport::ReadFile(folder / "destination/written.txt"), "written");
    // No temporary copy is left behind under this name.
    EXPECT_FALSE(fs::exists(folder / "destination/QOREVTemporaryFile1247853912Zx"));
}

TEST(VarnoCliTest, AFolderThatCouldNotBeDeletedEndsWithStatus1AndNamesWhatStayed)
{
    TempFolder folder;
    Write(folder / "source/new.txt", "new");
    Write(folder / "destination/old/gone.txt", "gone");
    Write(folder / "destination/old/stuck/file", "stays");
    const testsupport::StImmutable frozen(folder / "destination/old/stuck");
    if (!frozen.mSet)
        GTEST_SKIP() << "the file system of /tmp has no immutable flag";
    const ProcessResult result =
        Cli({"clone", (folder / "source").string(), (folder / "destination").string(), "--yes"});
    EXPECT_EQ(result.exitStatus, kErrors) << Output(result);
    // The summary counts one deletion and one error, even though the outline names three failed
    // items.
    EXPECT_NE(result.output.find("1 new, 0 replaced, 1 deleted, 1 errors\n"), std::string::npos) << Output(result);
    EXPECT_NE(result.output.find("Failures:\n  old/  [Deleting the item failed]\n"
                                 "    stuck/  [Deleting the item failed]\n"
                                 "      file  [Deleting the item failed]\n"),
              std::string::npos)
        << Output(result);
    EXPECT_TRUE(fs::exists(folder / "destination/old/stuck/file"));
    EXPECT_FALSE(fs::exists(folder / "destination/old/gone.txt"));
    EXPECT_NE(Json(folder / "destination" / kReportName).find("\"errors\": 1,"), std::string::npos);
}

TEST(VarnoCliTest, AFolderTooDeepForTheDestinationEndsWithStatus1UnderItsPath)
{
    TempFolder folder;
    // 150 characters stay under the 255-byte limit for a single name. 24 levels make 24 × 151 =
    // 3,624 characters of path below the source.
    const std::string name(150, 'd');
    fs::path tree;
    for (int depth = 0; depth < 24; ++depth)
        tree /= name;
    Write(folder / "source" / tree / "deepest.txt", "deepest");
    // The destination lies deeper than the source: its copy of the tree reaches paths
    // the kernel refuses.
    const fs::path destination = folder / std::string(250, 'p') / std::string(250, 'q') / std::string(250, 'r');
    fs::create_directories(destination);
    const ProcessResult result = Cli({"clone", (folder / "source").string(), destination.string()});
    EXPECT_EQ(result.exitStatus, kErrors) << Output(result);
    EXPECT_NE(result.output.find("1 errors\n"), std::string::npos) << Output(result);
    // The failure appears beneath the outline of its parent folders, each indented two spaces more
    // than the one above.
    const std::size_t failures = result.output.find("Failures:\n  " + name + "/\n    " + name + "/\n");
    EXPECT_NE(failures, std::string::npos) << Output(result);
    // The search for the failing folder's line starts at the outline, since the same name appears
    // at every level.
    EXPECT_NE(result.output.find(name + "/  [Making the item at the destination failed]\n", failures),
              std::string::npos)
        << Output(result);
}

// One refusal case: the message the refusal must contain, and whether --yes lets that run go on.
struct RefusedCase {
    const char* name;
    std::vector<std::string> extra; // options after the two ends
    const char* message;
    bool deletesWithYes;           // --yes lets the run go on, deleting "old.txt"
};

// Folders: "source" (empty unless the case fills it) and "destination" holding old.txt.
TEST(VarnoCliTest, RunsThatWouldDeleteEverythingAreRefusedUnlessConfirmed)
{
    const std::vector<RefusedCase> cases = {
        {"empty source", {}, "is empty", true},
        {"source inside the destination", {}, "lies inside the destination", false},
        {"same folder", {}, "are the same", false},
    };
    for (const RefusedCase& c : cases) {
        TempFolder folder;
        fs::path source = folder / "source";
        fs::path destination = folder / "destination";
        fs::create_directories(source);
        Write(destination / "old.txt", "old");
        const std::string name = c.name;
        // The case's name picks the setup: the source becomes a folder inside the destination, or
        // the destination itself.
        if (name == "source inside the destination") {
            source = destination / "inner";
            Write(source / "new.txt", "new");
        } else if (name == "same folder") {
            source = destination;
        }
        std::vector<std::string> arguments = {"clone", source.string(), destination.string()};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ProcessResult refused = Cli(arguments);
        // Every case is refused without --yes, leaves old.txt in place and writes no report.
        EXPECT_EQ(refused.exitStatus, kRefused) << name << Output(refused);
        EXPECT_NE(refused.output.find(c.message), std::string::npos) << name << Output(refused);
        EXPECT_EQ(testsupport::ReadFile(destination / "old.txt"), "old") << name;
        EXPECT_FALSE(fs::exists(destination / kReportName)) << name;
        // Only the empty source goes on once confirmed; the other two cases are not run with --yes
        // here.
        if (c.deletesWithYes) {
            arguments.push_back("--yes");
            const ProcessResult confirmed = Cli(arguments);
            EXPECT_EQ(confirmed.exitStatus, kFinished) << name << Output(confirmed);
            EXPECT_FALSE(fs::exists(destination / "old.txt")) << name;
        }
    }
}

TEST(VarnoCliTest, NoDeletionsNeedsNoGuard)
{
    TempFolder folder;
    fs::create_directories(folder / "backup");
    Write(folder / "target/old.txt", "old");
    // --yes would let an empty source delete everything, but --no-deletions keeps old.txt and the
    // run finishes.
    const ProcessResult result =
        Cli({"restore", (folder / "backup").string(), (folder / "target").string(), "--no-deletions", "--yes"});
    EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
    EXPECT_EQ(testsupport::ReadFile(folder / "target/old.txt"), "old");
}

TEST(VarnoCliTest, TheWindowsChecksRefuseAVolumeClone)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 64);
    // A 40 MB file on a 64 MB source, which is too much for the 16 MB volume below.
    Write(source / "big.bin", std::string(40 << 20, 'b'));
    const std::string sourcePath = source.MountPoint().string();

    {
        LoopVolume small(UniqueLabel(), LoopVolume::Kind::Ext4, 16);
        // Even with --yes, the run is refused when there is not enough room.
        const ProcessResult result = Cli({"clone", sourcePath, small.MountPoint().string(), "--yes"});
        EXPECT_EQ(result.exitStatus, kRefused) << Output(result);
        EXPECT_NE(result.output.find("not enough room"), std::string::npos) << Output(result);
    }
    {
        LoopVolume locked(UniqueLabel(), LoopVolume::Kind::Ext4, 64, {}, "ro");
        const ProcessResult result = Cli({"clone", sourcePath, locked.MountPoint().string(), "--yes"});
        EXPECT_EQ(result.exitStatus, kRefused) << Output(result);
        EXPECT_NE(result.output.find("is locked"), std::string::npos) << Output(result);
    }
    {
        LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 64);
        Write(destination / "Only Here/file", "kept");
        // A hidden folder beside it is not named in the message, which ends after "Only Here.".
        Write(destination / ".hidden/file", "hidden");
        const ProcessResult result = Cli({"clone", sourcePath, destination.MountPoint().string()});
        EXPECT_EQ(result.exitStatus, kRefused) << Output(result);
        EXPECT_NE(result.output.find("would be deleted: Only Here."), std::string::npos) << Output(result);
        EXPECT_TRUE(fs::exists(destination / "Only Here/file"));
        // --keep-root-items keeps what only the destination's root holds, so the run goes on
        // without --yes.
        const ProcessResult kept = Cli({"clone", sourcePath, destination.MountPoint().string(), "--keep-root-items"});
        EXPECT_EQ(kept.exitStatus, kFinished) << Output(kept);
        EXPECT_TRUE(fs::exists(destination / "Only Here/file"));
    }
    if (LoopVolume::Supported(LoopVolume::Kind::Vfat)) {
        LoopVolume vfat(UniqueLabel(), LoopVolume::Kind::Vfat, 64);
        // vfat stores no owners, so the clone is refused and writes nothing, not even the large
        // file.
        const ProcessResult result = Cli({"clone", sourcePath, vfat.MountPoint().string()});
        EXPECT_EQ(result.exitStatus, kRefused) << Output(result);
        EXPECT_NE(result.output.find("ownership"), std::string::npos) << Output(result);
        EXPECT_FALSE(fs::exists(vfat / "big.bin"));
    }
}

// The comparison's output from its legend on, after any warning of a sanitizer build.
std::string FromLegend(const std::string& output)
{
    // Anything before the legend is dropped; if there is no legend, the whole output is returned.
    const std::size_t legend = output.find("> only in ");
    return legend == std::string::npos ? output : output.substr(legend);
}

TEST(VarnoCliTest, CompareShowsTheAskedDifferencesAsAnOutline)
{
    TempFolder folder;
    const fs::path first = folder / "first";
    const fs::path second = folder / "second";
    // "equal" matches in content and date and differs only in permissions. "size" differs in size
    // and by one second in date. The remaining items exist on one side only, or are a file on one
    // side and a folder on the other.
    Write(first / "same/sub/equal", "x");
    Write(second / "same/sub/equal", "x");
    fs::last_write_time(second / "same/sub/equal", fs::last_write_time(first / "same/sub/equal"));
    fs::permissions(first / "same/sub/equal", fs::perms::owner_read | fs::perms::owner_write);
    Write(first / "same/size", "1");
    Write(second / "same/size", "22");
    fs::last_write_time(second / "same/size", fs::last_write_time(first / "same/size") + std::chrono::seconds(1));
    Write(first / "only first/inside/f", "q");
    Write(second / "only second/g", "q");
    Write(first / "file then folder", "f");
    Write(second / "file then folder/inner", "z");
    Write(first / "folder then file/kid", "y");
    Write(second / "folder then file", "f");
    // Each line starts with four columns: > or s, then d or ?, then < or o, then a space. After
    // that come two spaces per level before the name.
    const std::string legend = "> only in " + second.string() + ", < only in " + first.string() +
                               ", s size, d date, o owner or permissions, ? not compared\n";
    // Shown whatever options are given. A change between file and folder is marked > and < on one
    // line, and a folder found on one side only lists its content too. Each of these 8 lines
    // counts as a difference.
    const std::string always = "> < file then folder/\n"
                               "> < folder then file/\n"
                               "  <   kid\n"
                               "  < only first/\n"
                               "  <   inside/\n"
                               "  <     f\n"
                               ">   only second/\n"
                               ">     g\n";
    struct Case {
        std::vector<std::string> options;
        std::string shown;
    };
    // A parent line such as "    same/" only places a difference and is not counted. With --dates,
    // "size" is added with both its marks, for 9.
    for (const Case& c : {Case{{}, always + "8 differences\n"},
                          Case{{"--dates"}, always + "    same/\nsd    size\n9 differences\n"},
                          Case{{"--file-owners"}, always + "    same/\n      sub/\n  o     equal\n9 differences\n"},
                          Case{{"--sizes", "--dates", "--file-owners", "--folder-owners"},
                               always + "    same/\nsd    size\n      sub/\n  o     equal\n10 differences\n"}}) {
        std::vector<std::string> arguments = {"compare", first.string(), second.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProcessResult result = Cli(arguments);
        EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
        EXPECT_EQ(FromLegend(result.output), legend + c.shown) << c.options.size();
    }
    // A folder compared with itself shows nothing after the legend but the count.
    const ProcessResult itself = Cli({"compare", first.string(), first.string()});
    const std::string shown = FromLegend(itself.output);
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), "0 differences\n");
}

TEST(VarnoCliTest, CompareShowsWhatItCannotReadAndGoesOn)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "the comparison runs as another user";
    TempFolder folder;
    const fs::path first = folder / "first";
    const fs::path second = folder / "second";
    // Its names can be listed, its entries not looked at: no search right.
    Write(first / "closed/inside", "x");
    Write(second / "closed/inside", "x");
    fs::permissions(first / "closed", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Write(first / "after", "1");
    // As root, the missing search right would not stop the lookup, so the comparison runs as
    // nobody.
    const ProcessResult result =
        testsupport::RunProcess(testsupport::AsNobody({CliPath(), "compare", first.string(), second.string()}));
    EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
    const std::string shown = FromLegend(result.output);
    // The folder shows for what it holds, and its own mode (not asked for) differs.
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), "  < after\n"
                                                  "  o closed/\n"
                                                  " ?    inside\n"
                                                  "2 differences\n");
}

TEST(VarnoCliTest, CompareNamesEachTwinByItsOwnName)
{
    LoopVolume volume(UniqueLabel());
    const fs::path first = volume / "first";
    const fs::path second = volume / "second";
    // A.h differs in size (1 byte against 3), while a.h matches. Both get the same dates, so only
    // --sizes can mark A.h.
    for (const auto& [name, one, other] : {std::tuple{"A.h", "1", "333"}, std::tuple{"a.h", "22", "22"}}) {
        Write(first / name, one);
        Write(second / name, other);
        fs::last_write_time(second / name, fs::last_write_time(first / name));
    }
    Write(first / "Sub/x", "s");
    Write(second / "sub/x", "s");
    const ProcessResult result = Cli({"compare", first.string(), second.string(), "--sizes"});
    EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
    const std::string shown = FromLegend(result.output);
    // Each twin keeps its own name: Sub/ and sub/ are different folders, each shown on its own
    // side with its content, giving 5 counted lines.
    EXPECT_EQ(shown.substr(shown.find('\n') + 1), "s   A.h\n"
                                                  "  < Sub/\n"
                                                  "  <   x\n"
                                                  ">   sub/\n"
                                                  ">     x\n"
                                                  "5 differences\n");
}

// A report file of a run with one failure three levels down and a trailing folder.
fs::path WriteReport(const TempFolder& folder, UInt8 cancelled, UInt8 finished)
{
    ReportHeaderStruct header;
    header.startDate = 3900000000u;
    header.filesHandled = 1234;
    header.kilobytesHandled = 2048;
    header.newFiles = 3;
    header.replacedFiles = 2;
    header.deletedFiles = 1;
    header.errors = 1;
    header.cancelled = cancelled;
    header.finished = finished;
    Str255 title;
    // The title holds quotes, to check that they are escaped in the JSON.
    TextToStr255("Nightly \"backup\"", title);
    // Copies the Pascal string's length byte plus that many characters.
    std::memcpy(header.title, title, std::size_t(title[0]) + 1);
    const std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    // Adds one log entry with its name, its depth in the tree, whether it is a folder, and its
    // error class, which is 0 where the entry shows no error.
    const auto add = [&log](const char* name, SInt32 level, Boolean isFolder, SInt16 errorClass) {
        Str255 pascal;
        TextToStr255(name, pascal);
        const LogEntryStruct entry = UReportFile::MakeLogEntry(pascal, level, isFolder, errorClass);
        log->AddStructToList(&entry, entry.length);
    };
    // The failure sits at level 2 under Users/anna. Library comes afterwards, as a folder at level
    // 0 with no failure.
    add("Users", 0, true, 0);
    add("anna", 1, true, 0);
    add("broken.doc", 2, false, 4);
    add("Library", 0, true, 0);
    const std::vector<UInt8> bytes = UReportFile::Encode(header, *log);
    const fs::path path = folder / "report";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(VarnoCliTest, ReportShowsSummaryAndFailuresOutline)
{
    TempFolder folder;
    const fs::path report = WriteReport(folder, 0, 1);
    const ProcessResult text = Cli({"report", report.string()});
    ASSERT_EQ(text.exitStatus, kFinished) << Output(text);
    EXPECT_NE(text.output.find("Nightly \"backup\"\n"), std::string::npos) << text.output;
    // Worked numbers: 1234 files print as "1 234", and 2048 kilobytes print as "2,00 MB".
    EXPECT_NE(text.output.find("1 234 files, 2,00 MB\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("3 new, 2 replaced, 1 deleted, 1 errors\n"), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("\n  Users/\n    anna/\n      broken.doc  [Reading the original failed]\n"),
              std::string::npos)
        << text.output;
    // The text outline shows only the folders that lead to failures, so Library is left out; the
    // JSON below lists every entry.
    EXPECT_EQ(text.output.find("Library"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("Cancelled"), std::string::npos) << text.output;

    const std::string json = Json(report);
    EXPECT_NE(json.find("\"title\": \"Nightly \\\"backup\\\"\","), std::string::npos) << json;
    EXPECT_NE(json.find("{\"level\": 2, \"kind\": \"file\", \"errorClass\": 4, \"error\": \"Reading the original "
                        "failed\", \"name\": \"broken.doc\"}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"level\": 0, \"kind\": \"folder\", \"errorClass\": 0, \"name\": \"Library\"}"),
              std::string::npos)
        << json;

    struct State {
        UInt8 cancelled, finished;
        const char* shown;
    };
    // A report that is both cancelled and finished prints Cancelled. Without finished, cancelled
    // or not, it prints Did not finish.
    for (const State& state : {State{1, 1, "Cancelled"}, State{1, 0, "Did not finish"}, State{0, 0, "Did not finish"}}) {
        const ProcessResult shown = Cli({"report", WriteReport(folder, state.cancelled, state.finished).string()});
        EXPECT_NE(shown.output.find(std::string("\n") + state.shown + "\n"), std::string::npos) << shown.output;
    }
}

TEST(VarnoCliTest, WhatIsNotAReportGetsAClearError)
{
    TempFolder folder;
    const std::string real = testsupport::ReadFile(WriteReport(folder, 0, 1));
    // Five kinds of bad input: plain text, a report cut at 100 bytes inside its header, a full
    // report with bytes after it, a missing path, and a folder.
    const fs::path text = folder.WriteFile("notes.txt", "Dear diary, nothing to report.");
    const fs::path cut = folder.WriteFile("cut", real.substr(0, 100));
    const fs::path trailing = folder.WriteFile("trailing", real + "more");
    struct Case {
        fs::path path;
        const char* message;
    };
    for (const Case& c : {Case{text, "is not a report file"}, Case{cut, "ends inside its header"},
                          Case{trailing, "cannot be read"}, Case{folder / "missing", "cannot read"},
                          Case{folder.Path(), "cannot read"}}) {
        for (const char* json : {"", "--json"}) {
            std::vector<std::string> arguments = {"report", c.path.string()};
            if (json[0])
                arguments.push_back(json);
            const ProcessResult result = Cli(arguments);
            EXPECT_EQ(result.exitStatus, kErrors) << c.path << Output(result);
            EXPECT_NE(result.output.find(c.message), std::string::npos) << c.path << Output(result);
            // No '{' appears in the output, so even with --json nothing of a JSON document is
            // printed for a bad file.
            EXPECT_EQ(result.output.find('{'), std::string::npos) << c.path << Output(result);
        }
    }
}

// varno-cli started without waiting; its output read as it comes.
class RunningCli {
public:
    explicit RunningCli(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        // O_CLOEXEC keeps both pipe ends out of the program. The dup2 actions below give it the
        // write end as standard output and standard error, and those copies do not carry the flag.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), CliPath());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input comes from /dev/null, so the program never sees a terminal or an answer.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("spawn failed");
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its own write end, so a read returns 0 once every holder of that end
        // has closed it.
        close(pipeEnds[1]);
        mOutput = pipeEnds[0];
    }
    ~RunningCli()
    {
        // A run still under way when the object goes is killed and reaped. After Wait, mPid is 0
        // and no signal is sent.
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        close(mOutput);
    }
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    // Reads until `text` has come, or the output ends, or `seconds` pass.
    bool WaitFor(const std::string& text, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (mText.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{mOutput, POLLIN, 0};
            // poll waits at most 100 ms, so the deadline is checked even when no output comes.
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = read(mOutput, buffer, sizeof buffer);
            // A count of 0 means the output has ended; an error also ends the reading.
            if (count <= 0)
                break;
            mText.append(buffer, std::size_t(count));
        }
        return mText.find(text) != std::string::npos;
    }

    void Interrupt() { kill(mPid, SIGINT); }

    // Reads what has come, without waiting.
    void Drain() { WaitFor("\x01never", 0); }

    // Waits, reading the output, until the run sleeps inside the kernel where no
    // signal wakes it (as on a frozen volume).
    bool WaitUntilBlockedInKernel(int seconds)
    {
        return testsupport::WaitUntil(
            [&] {
                Drain();
                // The name in /proc/PID/stat is in parentheses and may hold spaces or ')', so the
                // state is read after the last ')'. "D" is the uninterruptible sleep of a process
                // blocked on a frozen volume.
                std::string stat = testsupport::ReadFile("/proc/" + std::to_string(mPid) + "/stat");
                const std::size_t end = stat.rfind(')');
                return end != std::string::npos && stat.compare(end, 3, ") D") == 0;
            },
            std::chrono::seconds(seconds));
    }

    // SIGKILL, collected by Wait.
    void Kill() { kill(mPid, SIGKILL); }

    // The exit status, or minus the signal that ended the run.
    int Wait()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        // Marks the process as collected, so the destructor never signals a pid that may have been
        // reused.
        mPid = 0;
        // For example, exit status 2 returns 2, and death by SIGKILL returns -9.
        return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    }

    // Reads the output to its end; then as Wait.
    int WaitForExit()
    {
        // The text never appears, so this reads until the output ends or 60 seconds pass.
        WaitFor("\x01never", 60);
        return Wait();
    }

    const std::string& Text() const { return mText; }

private:
    pid_t mPid = 0;
    int mOutput = -1;
    std::string mText;
};

TEST(VarnoCliTest, InterruptCancelsTheRunAndLeavesACancelledReport)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 256);
    LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 256);
    // 4,000 files of 0 to 2,999 bytes in 20 folders of 200, all before the large file in zz, which
    // sorts after them.
    for (int n = 0; n < 4000; ++n)
        Write(source / ("folder" + std::to_string(n / 200)) / ("file" + std::to_string(n)), std::string(n % 3000, 'f'));
    Write(source / "zz/large.bin", std::string(150 << 20, 'L'));

    // The run waits at the large file's opening until the interrupt has come: the
    // signal is pending before the run takes another step. Held longer than the
    // walker's yield period (12 ticks), the copy's first step hands control back to
    // the driver, which then cancels: the copy never runs to its end unseen.
    FileLease lease(source / "zz/large.bin");
    RunningCli run({"clone", source.MountPoint().string(), destination.MountPoint().string()});
    // The run is held at the opening of large.bin, and the interrupt arrives while it waits there.
    ASSERT_TRUE(lease.WaitForOpener()) << run.Text();
    run.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    lease.Release();
    // A cancelled run ends with the refused status and prints Cancelled.
    EXPECT_EQ(run.WaitForExit(), kRefused) << run.Text();
    EXPECT_NE(run.Text().find("\nCancelled\n"), std::string::npos) << run.Text();

    const std::string json = Json(destination / kReportName);
    // A cancelled run still completes its report, so both cancelled and finished are true.
    EXPECT_NE(json.find("\"cancelled\": true,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"finished\": true,"), std::string::npos) << json;
    // The name is a Pascal string: its first byte is the length, and the characters follow.
    const std::string temporary(reinterpret_cast<const char*>(CBaseFileThread::kTemporaryFileName + 1),
                                CBaseFileThread::kTemporaryFileName[0]);
    for (const std::string& item : Items(destination.MountPoint()))
        EXPECT_NE(fs::path(item).filename().string(), temporary) << "temporary file left: " << item;
    // large.bin is either missing or complete, never a partial copy under its own name.
    EXPECT_FALSE(fs::exists(destination / "zz/large.bin") &&
                 fs::file_size(destination / "zz/large.bin") != fs::file_size(source / "zz/large.bin"));
}

// A volume on which every write waits until it is thawed.
class FrozenVolume {
public:
    explicit FrozenVolume(const fs::path& mountPoint) : mFd(open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // FIFREEZE is called on the mount's root directory and holds every write until FITHAW. A
        // failure throws, so an existing FrozenVolume is always frozen.
        if (mFd < 0 || ioctl(mFd, FIFREEZE, 0) != 0)
            throw std::runtime_error("cannot freeze " + mountPoint.string());
    }
    ~FrozenVolume()
    {
        // Thawed before the descriptor closes, which lets the writes that were waiting go on.
        ioctl(mFd, FITHAW, 0);
        close(mFd);
    }
    FrozenVolume(const FrozenVolume&) = delete;
    FrozenVolume& operator=(const FrozenVolume&) = delete;

private:
    int mFd;
};

const std::string kTemporaryName(reinterpret_cast<const char*>(CBaseFileThread::kTemporaryFileName + 1),
                                 CBaseFileThread::kTemporaryFileName[0]);

std::vector<std::string> TemporaryFilesIn(const fs::path& folder)
{
    std::vector<std::string> found = Items(folder);
    // Keeps only the items whose last name is the temporary name, at any depth.
    std::erase_if(found, [](const std::string& item) { return fs::path(item).filename() != kTemporaryName; });
    return found;
}

TEST(VarnoCliTest, ARunKilledAnywhereLeavesOnlyFinishedItemsAndTheNextRunCompletesIt)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    // Old and new contents differ in both size and letter, so it is plain which one a copy holds.
    const std::string oldLarge(48 << 20, 'O');
    const std::string newLarge(64 << 20, 'N');
    struct Case {
        const char* name;
        // Changes the source after a first clone; none: the killed run is the first.
        std::function<void(const fs::path&)> change;
        const char* leased; // the run is killed while it waits to read this file
        bool frozen;        // ... or later, once it writes into the file's copy
        // What the destination holds after the kill.
        std::function<void(const fs::path&)> check;
        // The next run, when not the same clone: it then follows a change of the source.
        std::vector<std::string> rerun = {};
        std::function<void(const fs::path&)> changeBeforeRerun = {};
    };
    const Case cases[] = {
        {"after two files of a first clone", {}, "a/3.txt", false,
         [](const fs::path& copy) {
             EXPECT_EQ(testsupport::ReadFile(copy / "a/1.txt"), "file 1");
             EXPECT_EQ(testsupport::ReadFile(copy / "a/2.txt"), "file 2");
             // Killed while waiting to read 3.txt: 1.txt and 2.txt are complete, and 3.txt has not
             // taken its name.
             EXPECT_FALSE(fs::exists(copy / "a/3.txt"));
         }},
        {"inside a large file that replaces an old one",
         [&](const fs::path& source) {
             Write(source / "big/large.bin", newLarge);
             // A time other than the copy's, so the update replaces the large file.
             SetModificationTime(source / "big/large.bin", 1700000000);
         },
         "big/large.bin", true,
         [&](const fs::path& copy) {
             // Killed while its replacement was being written, so the old content still holds the
             // name.
             EXPECT_TRUE(testsupport::ReadFile(copy / "big/large.bin") == oldLarge) << "the old file is gone";
         }},
        {"before a file that replaces a folder",
         [](const fs::path& source) {
             fs::remove_all(source / "c/swap");
             Write(source / "c/swap", "now a file");
         },
         "c/swap", false,
         [](const fs::path& copy) { EXPECT_EQ(testsupport::ReadFile(copy / "c/swap/inner.txt"), "inner"); }},
        // Its temporary file is then met only as an item of the destination alone.
        {"before the last file of a folder, gone by a run that deletes nothing", {}, "a/5.txt", false,
         [](const fs::path& copy) { EXPECT_FALSE(fs::exists(copy / "a/5.txt")); },
         {"restore", "--no-deletions", "--yes"},
         [](const fs::path& source) { fs::remove(source / "a/5.txt"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 256);
        LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 256);
        for (int n = 1; n <= 5; ++n)
            Write(source / ("a/" + std::to_string(n) + ".txt"), "file " + std::to_string(n));
        Write(source / "big/large.bin", oldLarge);
        Write(source / "c/swap/inner.txt", "inner");
        const std::vector<std::string> clone = {"clone", source.MountPoint().string(),
                                                destination.MountPoint().string()};
        // Cases with a change first make a complete clone and then change the source, so the
        // killed run is an update.
        if (c.change) {
            ASSERT_EQ(Cli(clone).exitStatus, kFinished);
            c.change(source.MountPoint());
        }

        // The lease holds the run at the opening of the case's file.
        FileLease lease(source / c.leased);
        RunningCli run(clone);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                run.Drain();
                return lease.OpenerWaiting();
            },
            std::chrono::seconds(60)))
            << run.Text();
        if (c.frozen) {
            // The volume is frozen before the lease is released. The run then opens the file,
            // starts writing its copy, blocks in the kernel, and is killed there.
            FrozenVolume frozen(destination.MountPoint());
            lease.Release();
            ASSERT_TRUE(run.WaitUntilBlockedInKernel(60)) << run.Text();
            run.Kill();
        } else {
            run.Kill();
        }
        // Wait comes after the frozen block has ended, so the volume is thawed first, and the
        // killed process can leave the kernel and die.
        EXPECT_EQ(run.Wait(), -SIGKILL);
        lease.Release();

        c.check(destination.MountPoint());
        // The copy under way had its temporary file, which the next run removes.
        EXPECT_TRUE(fs::exists(destination / fs::path(c.leased).parent_path() / kTemporaryName));
        std::vector<std::string> next = clone;
        // The last case reruns as a restore with --no-deletions and --yes; its two ends go right
        // after the command word.
        if (!c.rerun.empty()) {
            c.changeBeforeRerun(source.MountPoint());
            next = {c.rerun[0], source.MountPoint().string(), destination.MountPoint().string()};
            next.insert(next.end(), c.rerun.begin() + 1, c.rerun.end());
        }
        const ProcessResult rerun = Cli(next);
        EXPECT_EQ(rerun.exitStatus, kFinished) << Output(rerun);
        // Whatever the kill left behind, the next run makes an exact copy and clears every
        // temporary file.
        EXPECT_EQ(testsupport::CopyDifferences(source.MountPoint(), destination.MountPoint(),
                                               {std::string("/") + kReportName, "/lost+found"}),
                  std::vector<std::string>{});
        EXPECT_EQ(TemporaryFilesIn(destination.MountPoint()), std::vector<std::string>{});
    }
}

// One system call of a trace that names an item: the call, the path and the mode asked for.
struct TracedCall {
    std::string call;
    std::string path;
    std::string target; // a rename's new path
    // The first octal number among the call's later arguments, or 0 where there is none.
    mode_t mode = 0;
};

// The path at `at` of a traced call: quoted after an optional "AT_FDCWD, ", or relative
// to an open descriptor after "N, " (the descriptor itself where it is NULL or empty);
// where it ends, or npos when there is none.
std::size_t TracedPath(const std::string& text, std::size_t at, const std::map<int, std::string>& open, std::string* path)
{
    std::string folder;
    // Worked examples: openat(AT_FDCWD, "/mnt/d/a", ...) gives "/mnt/d/a". With descriptor 5
    // opened on "/mnt/d", openat(5, "a", ...) gives "/mnt/d/a", and utimensat(5, NULL, ...) gives
    // "/mnt/d".
    if (text.compare(at, 10, "AT_FDCWD, ") == 0) {
        at += 10;
    } else if (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        const std::size_t comma = text.find(", ", at);
        const auto known = open.find(std::atoi(text.c_str() + at));
        // A descriptor that is not in the map cannot be turned into a path, so the call is
        // skipped.
        if (comma == std::string::npos || known == open.end())
            return std::string::npos;
        folder = known->second;
        at = comma + 2;
        if (text.compare(at, 4, "NULL") == 0) {
            *path = folder;
            return at + 4;
        }
    }
    // Without a quoted string at this point, there is no path to take.
    if (at >= text.size() || text[at] != '"')
        return std::string::npos;
    const std::size_t end = text.find('"', at + 1);
    if (end == std::string::npos)
        return end;
    *path = text.substr(at + 1, end - at - 1);
    // An empty name relative to a descriptor stands for the descriptor's own path.
    if (!folder.empty())
        *path = path->empty() ? folder : folder + "/" + *path;
    // Returns the position after the closing quote, where the next argument begins.
    return end + 1;
}

// The first argument (or flag) written as an octal number with its leading 0.
mode_t TracedMode(const std::string& arguments)
{
    std::string token;
    // The added comma ends the last token. Worked example: "O_WRONLY|O_CREAT|O_EXCL, 0600" yields
    // 0600, while a lone "0" is skipped because it has only one character.
    for (const char c : arguments + ",") {
        if (c == ',' || c == '|' || c == ' ') {
            if (token.size() > 1 && token[0] == '0' && token.find_first_not_of("01234567") == std::string::npos)
                return mode_t(std::stoul(token, nullptr, 8));
            token.clear();
        } else {
            token += c;
        }
    }
    return 0;
}

// A run reaches items through the folders it holds open (O_PATH): a path
// "/proc/self/fd/N/name" stands for the path that descriptor N was opened on, as the
// name relative to descriptor N does.
std::string ThroughHeldFolders(const std::string& path, const std::map<int, std::string>& held)
{
    const std::string prefix = "/proc/self/fd/";
    // Worked example: with descriptor 7 held on "/mnt/d", "/proc/self/fd/7/x" becomes "/mnt/d/x"
    // and "/proc/self/fd/7" becomes "/mnt/d". An unknown descriptor leaves the path as it is.
    if (!path.starts_with(prefix))
        return path;
    const std::size_t slash = path.find('/', prefix.size());
    const auto folder = held.find(std::atoi(path.substr(prefix.size(), slash - prefix.size()).c_str()));
    if (folder == held.end())
        return path;
    return slash == std::string::npos ? folder->second : folder->second + path.substr(slash);
}

// The successful calls of `strace -s 4096` output that name an item, by their paths.
std::vector<TracedCall> TracedCalls(const std::string& trace)
{
    std::vector<TracedCall> calls;
    std::map<int, std::string> held;
    std::istringstream in(trace);
    for (std::string text; std::getline(in, text);) {
        // With -f, strace starts each line with the process id, so the call's name is the word
        // just before its '('.
        const std::size_t open = text.find('(');
        // strace pads a short call with spaces before its " = ".
        const std::size_t equals = text.rfind(" = ");
        const std::size_t result = equals == std::string::npos ? equals : text.rfind(')', equals);
        // Only lines whose ')' is followed by spaces, then " = " and a digit, are used. Failed
        // calls ("= -1 ...") are skipped, and so are calls that strace splits over two lines when
        // another process interrupts them.
        if (open == std::string::npos || result == std::string::npos || result < open ||
            text.find_first_not_of(' ', result + 1) != equals + 1 || equals + 3 >= text.size() ||
            !std::isdigit(static_cast<unsigned char>(text[equals + 3])))
            continue;
        std::size_t start = open;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
            --start;
        TracedCall call{text.substr(start, open - start), {}, {}, 0};
        const std::size_t afterPath = TracedPath(text, open + 1, held, &call.path);
        // A path found after the call's ')' belongs to the result text, not to the call, so the
        // line is skipped.
        if (afterPath == std::string::npos || afterPath > result)
            continue;
        const std::string rest = text.substr(afterPath, result - afterPath);
        // A second path argument is a rename's new name.
        if (rest.starts_with(", "))
            TracedPath(rest, 2, held, &call.target);
        call.mode = TracedMode(rest);
        // Paths through /proc/self/fd are replaced by the paths their folders were opened on.
        call.path = ThroughHeldFolders(call.path, held);
        call.target = ThroughHeldFolders(call.target, held);
        if (call.call.starts_with("open")) {
            // An open's result is its new descriptor. close is not traced, so an old entry for
            // that number is dropped here when the number is given out again.
            const int fd = std::atoi(text.c_str() + equals + 3);
            held.erase(fd);
            // A file made open is written through its descriptor too (futimens).
            if (rest.find("O_PATH") != std::string::npos || rest.find("O_CREAT") != std::string::npos)
                held[fd] = call.path;
            // Plain opens only feed the map; only opens that create an item are recorded as calls.
            if (rest.find("O_CREAT") == std::string::npos)
                continue;
        }
        calls.push_back(call);
    }
    return calls;
}

// Checks a traced run's calls on the destination: every item made there asks for its
// owner's rights only; a copy takes its name only once its times are set, and in
// place of the old item, which is never removed under that name first. The root
// is left out: the only file made there is the report, the run's own document.
void CheckTracedRun(const std::string& trace, const fs::path& destination, std::map<std::string, int>* made)
{
    const std::string inside = destination.string() + "/";
    std::map<std::string, bool> timed;
    std::set<std::string> removed;
    for (const TracedCall& call : TracedCalls(trace)) {
        if (!call.path.starts_with(inside))
            continue;
        const std::string relative = call.path.substr(inside.size());
        const bool temporary = fs::path(call.path).filename() == kTemporaryName;
        // Only the report and the temporaries at the root are left out; other root items, such as
        // the copy's top folders, are checked.
        if (relative.find('/') == std::string::npos && (temporary || relative == kReportName))
            continue;
        // The first five letters tell the calls apart and cover their *at and numbered forms:
        // "open" or "opena", "mkdir", "mknod", "utime", "unlin", "rmdir" and "renam".
        const std::string kind = call.call.substr(0, 5);
        if (kind == "open" || kind == "opena" || kind == "mkdir" || kind == "mknod") {
            // Counted under four letters, so open and openat share the key "open".
            ++(*made)[kind.substr(0, 4)];
            // The rights asked for must grant nothing to group or others. The traced run's umask
            // is 0, so nothing would mask them.
            EXPECT_EQ(call.mode & 077, 0u) << call.call << " " << relative << " asks for 0" << std::oct << call.mode;
            // An item other than a temporary may not be made under a name that was removed
            // earlier, so a replacement has to go through a temporary.
            EXPECT_TRUE(temporary || !removed.contains(call.path)) << relative << " was missing before it was made";
            // A folder's times follow its content.
            if (temporary)
                timed[call.path] = kind == "mkdir";
        } else if (kind == "utime" && temporary) {
            timed[call.path] = true;
        } else if (kind == "unlin" || kind == "rmdir") {
            removed.insert(call.path);
        } else if (kind == "renam" && temporary) {
            // A temporary's rename needs its times set first. The flag then resets, because the
            // same temporary name serves the next copy.
            EXPECT_TRUE(timed[call.path]) << relative << " took its name " << call.target << " before its times";
            EXPECT_FALSE(removed.contains(call.target)) << call.target << " was missing before its copy took the name";
            timed[call.path] = false;
        }
    }
}

// A clone and a restore put their data on the destination's disk with one flush of
// the volume before the report calls the run ended; a flush that fails is the run's error.
TEST(VarnoCliTest, ARunFlushesItsDestinationOnceBeforeItEndsAndAFailedFlushIsAnError)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 24);
    const std::string destinationLabel = UniqueLabel();
    LoopVolume destination(destinationLabel, LoopVolume::Kind::Ext4, 24);
    MakeSampleTree(source.MountPoint());
    TempFolder folder;
    struct FlushCase {
        const char* name;
        std::vector<std::string> arguments;
    };
    const FlushCase cases[] = {
        {"clone", {"clone", source.MountPoint().string(), destination.MountPoint().string()}},
        {"restore", {"restore", source.MountPoint().string(), destination.MountPoint().string(), "--yes"}},
    };
    for (const FlushCase& run : cases) {
        for (const bool failing : {false, true}) {
            const std::string name = std::string(run.name) + (failing ? " failing" : "");
            // Each run first loses folder a on the destination, so it copies the folder again
            // before deep.txt is checked.
            fs::remove_all(destination / "a");
            const fs::path trace = folder / name;
            // The leak checker of a sanitizer build cannot stop a process that is traced.
            std::vector<std::string> argv = {"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0",
                                             "-o", trace.string(), "-e", "trace=syncfs,rename,renameat,renameat2"};
            if (failing)
                argv.insert(argv.end(), {"-e", "inject=syncfs:error=EIO"});
            argv.push_back(CliPath());
            argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
            const ProcessResult result = testsupport::RunProcess(argv);
            EXPECT_EQ(result.exitStatus, failing ? kErrors : kFinished) << name << "\n" << Output(result);
            EXPECT_EQ(testsupport::ReadFile(destination / "a/b/deep.txt"), "deep") << name;

            std::vector<std::string> calls;
            std::istringstream lines(testsupport::ReadFile(trace));
            for (std::string line; std::getline(lines, line);) {
                // A line that names the report followed by a quote is a rename onto the report's
                // name.
                if (line.find("syncfs(") != std::string::npos)
                    calls.push_back("syncfs");
                else if (line.find(std::string(kReportName) + "\"") != std::string::npos)
                    calls.push_back("report"); // a new report takes the name

            }
            ASSERT_FALSE(calls.empty()) << name;
            // Each run makes exactly one flush, and the report's rename is the last of the traced
            // calls.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "syncfs"), 1) << name;
            EXPECT_EQ(calls.back(), "report") << name << ": the report's last write comes after the flush";

            const std::string json = Json(destination / kReportName);
            EXPECT_NE(json.find(failing ? "\"errors\": 1," : "\"errors\": 0,"), std::string::npos) << name << json;
            if (failing) {
                // The failed flush is shown as a failure under the volume's label.
                EXPECT_NE(result.output.find("Failures:\n  " + destinationLabel + "  [Writing the copy failed]"),
                          std::string::npos)
                    << name << "\n" << Output(result);
            }
        }
    }
}

TEST(VarnoCliTest, CopiesAreMadePrivateAndTakeTheirNamesInOneStepWithTheirTimesSet)
{
    ASSERT_TRUE(testsupport::RunningAsRoot());
    LoopVolume source(UniqueLabel(), LoopVolume::Kind::Ext4, 32);
    LoopVolume destination(UniqueLabel(), LoopVolume::Kind::Ext4, 32);
    TempFolder folder;
    const fs::path root = source.MountPoint();
    Write(root / "etc/shadow", "root:secret");
    // Items with restricted rights or another owner, whose copies must never be open to others
    // while they are being made.
    ASSERT_EQ(chmod((root / "etc/shadow").c_str(), 0640), 0);
    Write(root / "home/alice/.ssh/id_ed25519", "private key");
    for (const char* item : {"home/alice/.ssh/id_ed25519", "home/alice/.ssh", "home/alice"}) {
        ASSERT_EQ(chown((root / item).c_str(), 1000, 1000), 0);
        ASSERT_EQ(chmod((root / item).c_str(), fs::is_directory(root / item) ? 0700 : 0600), 0);
    }
    // Besides files and folders, the tree holds a link, a FIFO, a block device and a set-uid copy
    // of /bin/true, so the run's mknod calls are checked too.
    Write(root / "srv/www/index.html", std::string(100000, 'w'));
    Write(root / "srv/old/inner.txt", "a folder, then a file");
    Write(root / "srv/new", "a file, then a folder");
    fs::create_symlink("www/index.html", root / "srv/link");
    ASSERT_EQ(mkfifo((root / "srv/queue").c_str(), 0666), 0);
    ASSERT_EQ(mknod((root / "srv/disk").c_str(), S_IFBLK | 0660, makedev(7, 0)), 0);
    fs::copy_file("/bin/true", root / "srv/su");
    ASSERT_EQ(chmod((root / "srv/su").c_str(), 04755), 0);
    ASSERT_EQ(chmod((root / "srv").c_str(), 0755), 0);

    const auto tracedClone = [&](const std::string& name) {
        const fs::path trace = folder / name;
        const ProcessResult result = testsupport::RunProcess(
            // The leak checker of a sanitizer build cannot stop a process that is traced.
            {"sh", "-c", "umask 0 && exec \"$@\"", "sh", "strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0",
             "-s", "4096", "-o", trace.string(),
             "-e", "trace=open,openat,creat,mkdir,mkdirat,mknod,mknodat,rename,renameat,renameat2,utimensat,unlink,"
                   "unlinkat,rmdir",
             CliPath(), "clone", root.string(), destination.MountPoint().string()});
        EXPECT_EQ(result.exitStatus, kFinished) << Output(result);
        return testsupport::ReadFile(trace);
    };
    std::map<std::string, int> made;
    CheckTracedRun(tracedClone("first"), destination.MountPoint(), &made);
    // Worked counts: 6 files (shadow, the key, index.html, inner.txt, new and su), at least 5 of
    // the 7 folders, and 2 mknod items (the FIFO and the device).
    EXPECT_GE(made["open"], 6);
    EXPECT_GE(made["mkdi"], 5);
    EXPECT_GE(made["mkno"], 2);

    // An update replaces changed files, a folder that became a file and the reverse.
    for (const char* changed : {"etc/shadow", "srv/www/index.html"}) {
        Write(root / changed, "changed");
        // A time other than the copy's, so the update replaces these files.
        SetModificationTime(root / changed, 1700000000);
    }
    fs::remove_all(root / "srv/old");
    Write(root / "srv/old", "now a file");
    fs::remove(root / "srv/new");
    Write(root / "srv/new/inner.txt", "now a folder");
    // The update's calls are checked the same way, and their counts are added to `made`.
    CheckTracedRun(tracedClone("update"), destination.MountPoint(), &made);
    EXPECT_EQ(testsupport::CopyDifferences(root, destination.MountPoint(), {std::string("/") + kReportName, "/lost+found"}),
              std::vector<std::string>{});
}

} // namespace
