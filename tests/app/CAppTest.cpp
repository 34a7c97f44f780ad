// The application from start to quit, in a test package under the offscreen platform:
// its preferences, the bootable lists, the welcome, main and reminder windows, and the
// report files it is handed. The package's executable is already root-owned and
// set-uid, so the privilege step lets the start go on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "engine/UReportFile.h"
#include "framework/UDocumentChannel.h"
#include "platform/Files.h"
#include "platform/SystemCommands.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LoopVolume.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"

namespace {

using namespace apptest;

// The number of records of a stored list file.
long RecordCount(const fs::path& file)
{
    // Parses a list file the way the stored lists are laid out and counts its records. This lets
    // the expected counts come from the package's own files instead of being fixed in the test.
    const std::string bytes = testsupport::ReadFile(file);
    CListStructs list(nullptr, CListStructs::kOwnLength8, 260);
    EXPECT_TRUE(list.ReadFromBytes({reinterpret_cast<const UInt8*>(bytes.data()), bytes.size()}, true).ok) << file;
    return list.GetCount();
}

// Builds the part of the probe's "state" note for the two lists; for example, 40 and 12 give
// "listCD=40 listMini=12".
std::string ListCounts(long full, long minimal)
{
    return "listCD=" + std::to_string(full) + " listMini=" + std::to_string(minimal);
}

// Each test gets its own copy of the package in a temporary folder. Changing the executable's
// owner and mode needs root, so without it the test is skipped.
class CAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "the package's executable is made root-owned and set-uid";
        TestPackage::SetOwnerAndMode(mPackage.Executable(), kRoot, 04755);
    }

    TestPackage mPackage;
};

TEST_F(CAppTest, StartsShowsItsWindowsAndQuits)
{
    const testsupport::ProcessResult result = testsupport::RunProcess(mPackage.Command());
    // The output is shown only on failure, to explain a nonzero status.
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    const std::string notes = mPackage.Notes();
    // 25000 and 128 are the window IDs the probe noted. A later check shows the reminder, 2189,
    // stays hidden on a first start.
    EXPECT_TRUE(Has(notes, "window 25000")) << notes;
    EXPECT_TRUE(Has(notes, "window 128")) << notes;
    const std::string counts = ListCounts(RecordCount(mPackage.Resources() / "BootableCD104.data"),
                                          RecordCount(mPackage.Resources() / "BootableMini.data"));
    // bootableCD=0 and toolTips=1 are the defaults of a first start, and both list counts must
    // match the packaged files.
    EXPECT_TRUE(Has(notes, "state bootableCD=0 " + counts + " toolTips=1")) << notes;
    EXPECT_TRUE(Has(notes, "end 0")) << notes;
    // A first start has no preferences: the reminder waits 7 days.
    EXPECT_FALSE(Has(notes, "window 2189")) << notes;
    // Each noted window must have left a grab that loads as an image, not merely a file name.
    for (const char* window : {"25000", "128"}) {
        const QImage grab(QString::fromStdString((mPackage.Grabs() / (std::string(window) + ".png")).string()));
        EXPECT_FALSE(grab.isNull()) << window;
    }

    const PreferencesStruct saved = mPackage.ReadPreferences();
    // The saved preferences are the full record, marked as saved, with the next reminder 604800 s
    // (7 days) after now. The 30 s tolerance allows for the run's own length.
    EXPECT_EQ(fs::file_size(mPackage.PreferencesFile()), PreferencesStruct::kSize);
    EXPECT_EQ(saved.savedMark, 1);
    EXPECT_NEAR(double(saved.updateReminderTime), double(MacNow() + 604800), 30.0);
}

// A reminder time of 0 means the reminder is due now: it is shown, and the next one is set 5184000
// s (60 days) ahead.
TEST_F(CAppTest, ReminderTimeZeroShowsTheReminderAndStoresSixtyDays)
{
    PreferencesStruct preferences;
    preferences.updateReminderTime = 0;
    preferences.reserved5[7] = 0x5A; // bytes the application does not know stay
    mPackage.WritePreferences(preferences);

    const std::string notes = mPackage.Run();
    EXPECT_TRUE(Has(notes, "window 2189")) << notes;
    const PreferencesStruct saved = mPackage.ReadPreferences();
    EXPECT_NEAR(double(saved.updateReminderTime), double(MacNow() + 5184000), 30.0);
    // The save writes back the record as read, so an unknown byte survives.
    EXPECT_EQ(saved.reserved5[7], 0x5A);
}

// Preferences that cannot be saved, in a folder that takes no file or on a full volume,
// are told to the user, and those saved before stay whole.
TEST_F(CAppTest, PreferencesThatCannotBeSavedAreToldAndTheSavedOnesStay)
{
    // Each unwritable case uses a new loop volume holding the preferences folder. The stored
    // reminder lies 1000000 s ahead so that no reminder window comes into the run.
    for (const testsupport::UnwritableCase& c : testsupport::kUnwritableCases) {
        testsupport::LoopVolume volume("VarnoPrefs" + std::to_string(getpid()));
        mPackage.SetPreferences(volume / "config");
        fs::create_directories(mPackage.Preferences());
        PreferencesStruct preferences;
        preferences.updateReminderTime = MacNow() + 1000000;
        preferences.toolTipsOff = 1;
        mPackage.WritePreferences(preferences);
        const std::string saved = testsupport::ReadFile(mPackage.PreferencesFile());
        c.spoil(volume);

        const testsupport::ProcessResult result = testsupport::RunProcess(mPackage.Command());
        EXPECT_EQ(result.exitStatus, 0) << c.name << "\n" << result.output;
        // The log is never cleared in this loop, so the last run is this case's.
        const std::string notes = mPackage.Runs().back();
        // 24994 is the alert the user gets when the preferences cannot be saved. The run must
        // still end with status 0.
        EXPECT_TRUE(Has(notes, "window 24994")) << c.name << "\n" << notes;
        EXPECT_TRUE(Has(notes, "end 0")) << c.name << "\n" << notes;
        EXPECT_EQ(testsupport::ReadFile(mPackage.PreferencesFile()), saved) << c.name;
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(mPackage.Preferences()))
            names.push_back(item.path().filename().string());
        // Exactly the old preferences file, with no temporary file left beside it.
        EXPECT_EQ(names, std::vector<std::string>{"Varno Preferences"}) << c.name;
    }
}

// Only the value 1 turns tool tips off; 0 and 2 leave them on. Every value is stored back
// unchanged.
TEST_F(CAppTest, ToolTipsAreOffOnlyForOne)
{
    const struct {
        UInt8 toolTipsOff;
        const char* state;
    } cases[] = {{0, "toolTips=1"}, {1, "toolTips=0"}, {2, "toolTips=1"}};
    for (const auto& c : cases) {
        PreferencesStruct preferences;
        // The reminder time is set as far ahead as it goes, so no reminder window comes into the
        // run.
        preferences.updateReminderTime = 0xFFFFFFFF;
        preferences.toolTipsOff = c.toolTipsOff;
        mPackage.WritePreferences(preferences);
        // Run returns the first run in the log, so the log is cleared for each case. Otherwise
        // every case would read the first case's notes.
        fs::remove(mPackage.Log());
        const std::string notes = mPackage.Run();
        EXPECT_TRUE(Has(notes, c.state)) << int(c.toolTipsOff) << "\n" << notes;
        EXPECT_EQ(mPackage.ReadPreferences().toolTipsOff, c.toolTipsOff) << int(c.toolTipsOff);
    }
}

TEST_F(CAppTest, ShortPreferencesFileFillsOnlyTheStartOfTheRecord)
{
    // 336 bytes: up to the middle of the relaunch time; the reminder keeps its
    // default of seven days.
    std::vector<UInt8> bytes(336, 0);
    // Nonzero bytes at the end, inside the relaunch time, so that a cleared value afterwards is
    // visible.
    bytes[334] = 1;
    bytes[335] = 2;
    mPackage.WritePreferences(bytes);

    const std::string notes = mPackage.Run();
    EXPECT_FALSE(Has(notes, "window 2189")) << notes;
    const PreferencesStruct saved = mPackage.ReadPreferences();
    // The privileged run clears the relaunch time before it saves.
    EXPECT_EQ(saved.privilegeRelaunchTime, 0u);
    EXPECT_NEAR(double(saved.updateReminderTime), double(MacNow() + 604800), 30.0);
    // The short file is rewritten at the full record size.
    EXPECT_EQ(fs::file_size(mPackage.PreferencesFile()), PreferencesStruct::kSize);
}

// Without its own file, the minimal list is the full one: both counts equal the full file's count.
TEST_F(CAppTest, MinimalListIsTheFullOneWithoutItsFile)
{
    const fs::path full = mPackage.Resources() / "BootableCD104.data";
    const fs::path minimal = mPackage.Resources() / "BootableMini.data";
    fs::remove(minimal);
    EXPECT_TRUE(Has(mPackage.Run(), ListCounts(RecordCount(full), RecordCount(full))));

    // With a file of its own, the minimal list is what the file holds.
    CListStructs shorter(nullptr, CListStructs::kOwnLength8, 260);
    // One record built by hand and written in the stored layout, so the minimal count must be 1.
    const UInt8 record[] = {8, 0, 0, 0, 3, 'u', 's', 'r'};
    shorter.AddStructToList(record, sizeof record);
    std::vector<UInt8> bytes;
    shorter.WriteToBytes(bytes, true);
    std::ofstream(minimal, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Cleared so that Run reads this run and not the first one.
    fs::remove(mPackage.Log());
    EXPECT_TRUE(Has(mPackage.Run(), ListCounts(RecordCount(full), 1)));
}

// A full list that is missing or damaged is rebuilt from the template. The rebuilt file must be
// byte-identical to the packaged one, with the same record count.
TEST_F(CAppTest, MissingOrDamagedFullListIsBuiltAgainFromTheTemplate)
{
    const fs::path full = mPackage.Resources() / "BootableCD104.data";
    const std::string stored = testsupport::ReadFile(full);
    const long count = RecordCount(full);
    std::string badRecord = stored;
    // The first record's name claims more bytes than its record holds.
    badRecord[std::size_t(GetBigEndian32(reinterpret_cast<const UInt8*>(stored.data()))) + 8 + 4] = char(200);
    const struct {
        const char* name;
        std::string content;
        bool alert;
    } cases[] = {
        {"missing", {}, false},
        {"truncated", stored.substr(0, stored.size() / 2), true},
        {"index only", stored.substr(0, 8), true},
        {"record that overruns", badRecord, true},
    };
    for (const auto& c : cases) {
        fs::remove(full);
        // Every case except "missing" writes a file, even an empty one.
        if (!c.content.empty() || c.alert)
            std::ofstream(full, std::ios::binary) << c.content;
        fs::remove(mPackage.Log());
        const std::string notes = mPackage.Run();
        // Alert 2193 comes only for a damaged file; a missing one is rebuilt without telling the
        // user.
        EXPECT_EQ(Has(notes, "window 2193"), c.alert) << c.name << notes;
        EXPECT_TRUE(Has(notes, "window 128")) << c.name << notes;
        EXPECT_TRUE(Has(notes, "listCD=" + std::to_string(count) + " ")) << c.name << notes;
        EXPECT_EQ(testsupport::ReadFile(full), stored) << c.name;
    }
    // The grabs folder is shared by all the runs, so this grab is left by one of the damaged
    // cases.
    const QImage grab(QString::fromStdString((mPackage.Grabs() / "2193.png").string()));
    EXPECT_FALSE(grab.isNull());
}

// With neither the list nor the template, alert 24997 comes, the main window never opens, and the
// run still ends with status 0.
TEST_F(CAppTest, NoListAndNoTemplateStopsTheStart)
{
    fs::remove(mPackage.Resources() / "BootableCD104.data");
    fs::remove_all(mPackage.Resources() / "(BootableCD)");
    const std::string notes = mPackage.Run();
    EXPECT_TRUE(Has(notes, "window 24997")) << notes;
    EXPECT_FALSE(Has(notes, "window 128")) << notes;
    EXPECT_TRUE(Has(notes, "end 0")) << notes;
}

TEST_F(CAppTest, LockedStartupVolumeSkipsPrivilegesReminderAndListCheck)
{
    // The executable is no longer privileged: a privilege step would relaunch or stop.
    TestPackage::SetOwnerAndMode(mPackage.Executable(), kRoot, 0755);
    fs::remove(mPackage.Resources() / "BootableCD104.data");
    fs::remove(mPackage.Resources() / "BootableMini.data");
    fs::remove_all(mPackage.Resources() / "(BootableCD)");
    PreferencesStruct preferences;
    preferences.updateReminderTime = 0;
    mPackage.WritePreferences(preferences);

    // The startup volume read-only in a mount namespace of the run's own; notes on
    // standard output, since no file can be written there.
    std::vector<std::string> command = mPackage.Command();
    // Without the VARNO_PROBE_ variables, notes go to standard output and no grabs are written.
    std::erase_if(command, [](const std::string& arg) { return arg.starts_with("VARNO_PROBE_"); });
    // The mounts are first made private, so remounting / read-only stays inside the new namespace
    // and the host keeps its writable root. exec then runs the usual command.
    std::string shell = "mount --make-rprivate / && mount -o remount,bind,ro / && exec";
    for (const std::string& arg : command)
        shell += " '" + arg + "'";
    const testsupport::ProcessResult result = testsupport::RunProcess({"unshare", "-m", "sh", "-c", shell});
    // When the remount is refused, for example where mounts are not allowed, the test is skipped
    // instead of failed.
    if (Has(result.output, "mount:"))
        GTEST_SKIP() << result.output;

    EXPECT_TRUE(Has(result.output, "window 128")) << result.output;
    // On a read-only startup volume, the missing lists are left empty: no rebuild, no 24997 alert
    // and no reminder.
    EXPECT_TRUE(Has(result.output, "bootableCD=1 listCD=0 listMini=0")) << result.output;
    EXPECT_FALSE(Has(result.output, "window 2189")) << result.output;
    EXPECT_FALSE(Has(result.output, "window 24997")) << result.output;
    // Neither file was made root-owned and set-uid, which shows the privilege step was skipped.
    EXPECT_FALSE(TestPackage::IsRootSetuid(mPackage.Tool()));
    EXPECT_FALSE(TestPackage::IsRootSetuid(mPackage.Executable()));
}

// A report file as the desktop hands it over: the header with the volume it was
// written on, and a log of one entry.
void WriteReport(const fs::path& path, SInt16 volume)
{
    // Writes a report whose header names `volume` and whose log holds one entry, a length-prefixed
    // string of 4 bytes, "file".
    ReportHeaderStruct header;
    header.vRefNum = volume;
    const std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    const LogEntryStruct entry = UReportFile::MakeLogEntry(reinterpret_cast<ConstStr255Param>("\x04" "file"), 0, false, 4);
    log->AddStructToList(&entry, entry.length);
    const std::vector<UInt8> bytes = UReportFile::Encode(header, *log);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(CAppTest, ReportAtAVolumeRootShowsThatVolume)
{
    testsupport::LoopVolume volume("VarnoReports" + std::to_string(getpid()));
    fs::create_directories(volume / "folder");
    // 1234 is a volume number of another process. The report at the volume root must be shown with
    // this volume's mount point; the one in a subfolder keeps 1234, which resolves to nothing
    // ("at=-").
    WriteReport(volume / "Varno Report", 1234);
    WriteReport(volume / "folder/Varno Report", 1234);
    const fs::path notReport = volume / "notes.txt";
    // Text long enough to be read as a header but not a valid report, so it gets alert 24995.
    std::ofstream(notReport) << "VrnoZVRX and more text than a header needs, by far, to be read at all";

    const std::string notes =
        mPackage.Run({(volume / "Varno Report").string(), (volume / "folder/Varno Report").string(),
                      notReport.string(), (volume / "missing").string()});
    EXPECT_TRUE(Has(notes, " at=" + volume.MountPoint().string() + " entries=1")) << notes;
    EXPECT_TRUE(Has(notes, "report volume=1234 at=- entries=1")) << notes;
    EXPECT_TRUE(Has(notes, "window 24995")) << "the file that is no report is told in an alert\n" << notes;
    // The file that is no report and the missing one are passed over.
    std::size_t reports = 0;
    // Counts every "report volume=" note; only the two real reports may reach the viewer.
    for (std::size_t at = notes.find("report volume="); at != std::string::npos; at = notes.find("report volume=", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << notes;
    EXPECT_TRUE(Has(notes, "window 128")) << notes;
}

// This test process listens on the document channel as if it were a running copy. The child must
// hand its document over and quit without opening a window.
TEST_F(CAppTest, AReportOpenedWhileVarnoRunsGoesToTheRunningCopy)
{
    // This process stands for the running copy of the package's executable.
    const std::string savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    // The channel is named under XDG_RUNTIME_DIR. Setting the package's runtime folder here puts
    // it where the child, given the same folder by Command, looks for it. The previous value is
    // restored right after.
    setenv("XDG_RUNTIME_DIR", mPackage.Runtime().c_str(), 1);
    std::vector<std::string> received;
    // The name comes from the canonical executable path, the same path the child is started from.
    const UDocumentChannel running(UDocumentChannel::NameOf("Varno", fs::canonical(mPackage.Executable()).string()),
                                   [&received](const std::string& path) { received.push_back(path); });
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    ASSERT_TRUE(running.IsListening());

    const testsupport::ProcessResult result = testsupport::RunProcess(mPackage.Command({"/reports/Varno Report"}));
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    // Events are processed while waiting, so the channel's callback can run in this process.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        QCoreApplication::processEvents();
        return !received.empty();
    }));
    // The path is forwarded as given, so it does not need to exist.
    EXPECT_EQ(received, std::vector<std::string>{"/reports/Varno Report"});
    const std::string notes = mPackage.Notes();
    EXPECT_FALSE(Has(notes, "window 128")) << "no second copy starts\n" << notes;
    EXPECT_TRUE(Has(notes, "end 0")) << notes;
}

TEST(Package, OpeningThePackageStartsItsExecutable)
{
    const std::string package = testsupport::PackagePath().string();
    // Opening the package maps to one command: the package's executable, which must exist.
    const std::vector<std::string> command = MapCommandLine({"/usr/bin/open", package});
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(command[0], package + "/Contents/MacOS/Varno");
    EXPECT_TRUE(fs::exists(command[0]));
}

TEST(Package, DesktopEntryStartsThePackagesExecutableWithDocuments)
{
    const std::string entry = testsupport::ReadFile(testsupport::PackagePath() / "Contents/Resources/Varno.desktop");
    const std::string executable = (testsupport::PackagePath() / "Contents/MacOS/Varno").string();
    // The executable path is quoted, and %F passes the opened files. The MIME type ties the entry
    // to report files.
    EXPECT_TRUE(Has(entry, "\nExec=\"" + executable + "\" %F\n")) << entry;
    EXPECT_TRUE(Has(entry, "\nMimeType=application/x-varno-report;\n")) << entry;
    const std::size_t icon = entry.find("\nIcon=");
    ASSERT_NE(icon, std::string::npos);
    // 6 skips "\nIcon=". The value up to the next newline is the icon's path, which must exist.
    const std::size_t start = icon + 6;
    EXPECT_TRUE(fs::exists(entry.substr(start, entry.find('\n', start) - start))) << entry;
}

} // namespace
