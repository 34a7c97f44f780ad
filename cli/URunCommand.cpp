/*
 * Carries out the clone and restore commands. Each builds a RunRequest from the parsed command
 * line and checks it against the window's rules plus the deletion checks. It asks for confirmation
 * where the run could delete a lot, then runs a CActionThread to its end through Execute. Every
 * check returns kExitFinished to let the run go on, and any other status is returned by Clone or
 * Restore at once. Execute picks the output: a progress line and a text report, or a listing of
 * actions when previewing or writing JSON. After a real run it can bless the destination.
 */
#include "cli/URunCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include "cli/CActionListing.h"
#include "cli/CCommandLine.h"
#include "cli/CEndPoint.h"
#include "cli/CProgressLine.h"
#include "cli/ExitStatus.h"
#include "cli/StInterruptHandler.h"
#include "cli/UQuestion.h"
#include "cli/UReportText.h"
#include "cli/UText.h"
#include "engine/CActionThread.h"
#include "engine/UActionRun.h"
#include "engine/URootFolders.h"
#include "filesystem/UFile.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

constexpr ResIDT kVolumeStrings = 130;
constexpr ResIDT kApplicationStrings = 128;
// These are indexes into kApplicationStrings for the names that HoldsItems leaves out.
constexpr short kSkipFolderIndex = 8;
constexpr short kReportNameIndex = 11;

std::string IndexedString(ResIDT list, short index)
{
    Str255 text;
    GetIndString(text, list, index);
    return UText::FromPString(text);
}

// Refuse and BadUsage print the same way and differ only in the exit status they return.
int Refuse(const std::string& reason)
{
    std::cerr << "varno-cli: " << reason << "\n";
    return kExitRefused;
}

int BadUsage(const std::string& reason)
{
    std::cerr << "varno-cli: " << reason << "\n";
    return kExitBadUsage;
}

bool IsStartupVolume(short vRefNum)
{
    // The first volume in UFile's list is taken to be the startup volume.
    return vRefNum == UFile::GetNthVolumeVRefNum(1);
}

std::string VolumeName(short vRefNum)
{
    Str255 name = {0};
    UFile::GetVolumeName(vRefNum, name);
    return UText::FromPString(name);
}

// Whether the folder holds anything that takes part in a run: the report file, the
// folder the application never copies and, at a volume's root, the file system's
// "lost+found" do not.
bool HoldsItems(const std::string& path, bool volumeRoot)
{
    // The set is static, so both names are read once per process, on the first call.
    static const std::set<std::string> kNotTakingPart = {IndexedString(kApplicationStrings, kReportNameIndex),
                                                         IndexedString(kApplicationStrings, kSkipFolderIndex)};
    std::error_code failure;
    // With an error code given, a folder that cannot be read yields no items, so it counts as
    // holding nothing.
    for (const auto& item : std::filesystem::directory_iterator(path, failure)) {
        const std::string name = item.path().filename().string();
        if (kNotTakingPart.count(name))
            continue;
        if (volumeRoot && name == "lost+found")
            continue;
        return true;
    }
    return false;
}

// What a run needs beyond its settings.
struct RunRequest {
    ActionSettingsStruct settings;
    CEndPoint source;
    CEndPoint destination;
    // This mirrors settings.languageFilter and is handed to the thread in Execute.
    bool languageFilter = false;
    bool bless = false;
    // Decide and list every action, changing nothing at the destination.
    bool preview = false;
    // The actions and the report as JSON records.
    bool json = false;
};

std::string Within(const std::string& folder, const std::string& name)
{
    // Avoids a double slash at the root: ("/", "a") gives "/a", and ("/Volumes/B", "a") gives
    // "/Volumes/B/a".
    return (folder == "/" ? "" : folder) + "/" + name;
}

// The folder the run writes into: the destination, or the folder made there by --into.
std::string DestinationPath(const RunRequest& run)
{
    // folderName is a Pascal string, and a zero length byte means no --into was given.
    if (run.settings.folderName[0] == 0)
        return run.destination.mPath;
    return Within(run.destination.mPath, UText::FromPString(run.settings.folderName));
}

// The checks no window makes: a run that would delete everything at the destination.
int CheckDeletions(const RunRequest& run, bool yes)
{
    // A run with no deletions removes nothing, so neither question applies.
    if (run.settings.noDeletions)
        return kExitFinished;
    // The checks look at the folder actually written. With --into NAME that is DEST/NAME, not
    // DEST.
    CEndPoint destinationFolder = run.destination;
    destinationFolder.mPath = DestinationPath(run);
    const std::string& destination = destinationFolder.mPath;
    if (destinationFolder.Contains(run.source) &&
        !UQuestion::Confirm("the source \"" + run.source.mPath + "\" lies inside the destination \"" + destination +
                                "\": the run would delete it there while copying it.",
                            yes))
        return kExitRefused;
    // An empty source is not questioned when the run keeps the root of a destination volume.
    const bool rootKept = run.settings.keepDestinationRoot && run.destination.mIsVolume;
    // "lost+found" is ignored only when the run writes to a destination volume's root itself, not
    // to a folder made by --into.
    if (!rootKept && !HoldsItems(run.source.mPath, run.source.mIsVolume) &&
        HoldsItems(destination, run.destination.mIsVolume && run.settings.folderName[0] == 0) &&
        !UQuestion::Confirm("the source \"" + run.source.mPath + "\" is empty and the destination \"" + destination +
                                "\" is not: the run would delete everything at the destination.",
                            yes))
        return kExitRefused;
    return kExitFinished;
}

// The window's checks of a destination that is written to.
int CheckWritable(const CEndPoint& destination, bool startupAllowed)
{
    if (UFile::IsServer(destination.mVRefNum))
        return Refuse("\"" + destination.mPath + "\" is on a server volume, which cannot be a destination");
    if (UFile::IsVolumeLocked(destination.mVRefNum))
        return Refuse("the volume \"" + VolumeName(destination.mVRefNum) + "\" is locked");
    // startupAllowed is true for --into and for restore, so only a whole-volume clone onto the
    // startup volume is refused.
    if (destination.mIsVolume && !startupAllowed && IsStartupVolume(destination.mVRefNum))
        return Refuse("the startup volume cannot be the destination of a clone");
    return kExitFinished;
}

// The room check: the source volume's used size against the destination's capacity.
int CheckRoom(short sourceVRefNum, short destinationVRefNum)
{
    unsigned long sourceUsed = 0;
    unsigned long sourceFree = 0;
    unsigned long destinationUsed = 0;
    unsigned long destinationFree = 0;
    // If either volume's sizes cannot be read, the check lets the run go on rather than refusing
    // it.
    if (UFile::GetSizeInVolume(sourceVRefNum, &sourceUsed, &sourceFree) != noErr ||
        UFile::GetSizeInVolume(destinationVRefNum, &destinationUsed, &destinationFree) != noErr)
        return kExitFinished;
    // The source's used size is set against the destination's whole capacity, used plus free. For
    // example, a source using 500 against a destination with 300 used and 150 free (450 in all) is
    // refused.
    if (sourceUsed > destinationUsed + destinationFree)
        return Refuse("not enough room: \"" + VolumeName(sourceVRefNum) + "\" uses more than \"" +
                      VolumeName(destinationVRefNum) + "\" can hold");
    return kExitFinished;
}

int CheckOwnership(const CEndPoint& destination, bool yes)
{
    // Only a destination that ignores permissions raises the question. Its wording comes from
    // string 6 of kVolumeStrings.
    if (!UFile::DoesVolumeIgnorePermissions(destination.mVRefNum))
        return kExitFinished;
    const std::string warning = IndexedString(kVolumeStrings, 6);
    return UQuestion::Confirm("\"" + VolumeName(destination.mVRefNum) + "\": " + warning, yes) ? kExitFinished
                                                                                               : kExitRefused;
}

// Installed as CActionThread::sDiskFullAlertHook. It prints the volume's name and cancels the
// thread, so the run stops.
void ReportDiskFull(ConstStr255Param volumeName, CBaseThread* thread)
{
    std::cerr << "\nvarno-cli: not enough room on \"" << UText::FromPString(volumeName) << "\": the run stops\n";
    thread->CancelThread();
}

// Waits for a system command started by UFile; false when it could not run or failed.
bool WaitForCommand(long pid)
{
    int status = 0;
    // True only for a positive pid whose process exited normally with status 0. No started
    // command, a signal or a nonzero exit all count as failure.
    return pid > 0 && waitpid(pid_t(pid), &status, 0) == pid_t(pid) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

int Execute(RunRequest& run)
{
    Str255 title;
    // Replace0InPString puts the source's shown name into this title string. The result is cut to
    // 63 characters, the same limit used when it is copied into the header.
    GetIndString(title, kVolumeStrings, 12);
    Str255 sourceName;
    TextToStr255(MacRomanFromText(run.source.mShownName), sourceName);
    CStr255::Replace0InPString(sourceName, title);
    if (title[0] > 63)
        title[0] = 63;

    auto* thread = new CActionThread(&run.settings);
    // A preview writes no report file.
    thread->mWriteReport = !run.preview;
    thread->mPreview = run.preview;
    thread->mLanguageFilter = run.languageFilter;
    CStr255::CopyPString(title, thread->mHeader.title, 63);
    // The hook is a static member, so it is set before the run starts.
    CActionThread::sDiskFullAlertHook = ReportDiskFull;

    // The report file lies in the folder the run writes to, which is the --into folder when one is
    // given.
    const std::string reportPath = Within(DestinationPath(run), UText::FromPString(thread->mReportName));

    // The lines of the actions take the place of the progress.
    const bool listed = run.preview || run.json;
    // The listing exists only when needed. thread->mSink points into it, so it must outlive
    // RunToEnd, which it does because it lives at function scope.
    std::optional<CActionListing> listing;
    if (listed) {
        listing.emplace(std::cout, run.json);
        thread->mSink = &*listing;
    }
    CProgressLine progress(std::cout, isatty(STDOUT_FILENO) != 0);
    ReportHeaderStruct header;
    {
        // The interrupt handler is in force only for the run. The header is copied out in the
        // finishing callback so it can be read after this scope ends.
        StInterruptHandler interrupts;
        UActionRun::RunToEnd(
            thread,
            [&](CActionThread& running) {
                if (!listed)
                    progress.Show(running);
            },
            [&](CActionThread& finished) {
                header = finished.mHeader;
                if (listed) {
                    listing->End(finished.mHeader, *finished.mLog);
                } else {
                    progress.End(finished);
                    std::cout << "\n";
                    UReportText::Print(std::cout, finished.mHeader, *finished.mLog);
                }
                // The report path is shown only for a real run in text form, so JSON output ends
                // with its JSON.
                if (!run.preview && !run.json)
                    std::cout << "\nReport: " << reportPath << "\n";
            },
            StInterruptHandler::Interrupted);
    }
    // A cancelled run returns kExitRefused before any blessing and whatever its error count.
    if (header.cancelled)
        return kExitRefused;
    // The bless and the kernel-cache rebuild are each awaited. Their failures only print a warning
    // and leave the exit status unchanged.
    if (run.bless && !run.preview) {
        if (!WaitForCommand(UFile::BlessVolume(run.destination.mVRefNum)))
            std::cerr << "varno-cli: the destination could not be blessed\n";
        if (!WaitForCommand(UFile::Update_kextcache(run.destination.mVRefNum)))
            std::cerr << "varno-cli: the kernel cache of the destination could not be rebuilt\n";
    }
    return header.errors != 0 ? kExitErrors : kExitFinished;
}

bool SetFolderName(const std::string& name, StringPtr folderName, std::string* error)
{
    const std::string macName = MacRomanFromText(name);
    // The 31-character limit is measured after conversion to Mac Roman. "." and ".." are refused,
    // as is any name containing "/".
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." || macName.size() > 31) {
        *error = "\"" + name + "\" cannot be a folder's name (at most 31 characters, no \"/\")";
        return false;
    }
    TextToStr255(macName, folderName);
    return true;
}

} // namespace

int URunCommand::Clone(const CCommandLine& line)
{
    // A preview changes nothing: there is nothing to confirm.
    const bool yes = line.Has("yes") || line.Has("dry-run");
    RunRequest run;
    run.preview = line.Has("dry-run");
    run.json = line.Has("json");
    std::string error;
    // The parser requires two operands for clone, so both indexes exist.
    if (!run.source.Resolve(line.mOperands[0], &error) || !run.destination.Resolve(line.mOperands[1], &error))
        return BadUsage(error);
    if (line.Has("keep-root-items") && line.Has("into"))
        return BadUsage("--keep-root-items and --into exclude each other");
    if (line.Has("bless") && (line.Has("into") || !run.destination.mIsVolume))
        return BadUsage("--bless needs a whole volume as destination, without --into");

    ActionSettingsStruct& settings = run.settings;
    settings.actionKind = ActionSettingsStruct::kClone;
    // --into takes precedence over --keep-root-items for the value chosen here. The later checks
    // test these values: 4 allows a startup destination and skips the same-item check, and only 1
    // gets the root-folder question.
    settings.cloneAction = line.Has("into") ? 4 : line.Has("keep-root-items") ? 3 : 1;
    settings.userFolders = line.Has("skip-user-folders") ? 1 : 0;
    settings.keepDestinationRoot = settings.cloneAction == 3;
    settings.languageFilter = line.Has("only-languages");
    settings.source = run.source.mSpec;
    settings.destination = run.destination.mSpec;
    if (line.Has("into") && !SetFolderName(line.Value("into"), settings.folderName, &error))
        return BadUsage(error);
    run.languageFilter = settings.languageFilter;
    run.bless = line.Has("bless");

    // With --into, the run writes into a folder inside the destination, so a source equal to the
    // destination is allowed.
    if (settings.cloneAction != 4 && run.source.SameItem(run.destination))
        return Refuse("the source and the destination are the same");
    if (const int refused = CheckWritable(run.destination, settings.cloneAction == 4))
        return refused;
    if (const int refused = CheckDeletions(run, yes))
        return refused;
    // Only a plain clone warns about folders found solely at the destination's root, which it
    // would delete.
    if (settings.cloneAction == 1) {
        Str255 folders;
        URootFolders::GetFoldersOnlyAtDestination(run.source.mVRefNum, run.source.mDirID, run.destination.mVRefNum,
                                                  run.destination.mDirID, folders);
        if (folders[0] != 0 &&
            !UQuestion::Confirm("these folders exist only at the root of \"" + run.destination.mShownName +
                                    "\" and would be deleted: " + UText::FromPString(folders) + ".",
                                yes))
            return kExitRefused;
    }
    // The room check applies only when a whole source volume is copied with its user folders.
    if (run.source.mIsVolume && !settings.userFolders)
        if (const int refused = CheckRoom(run.source.mVRefNum, run.destination.mVRefNum))
            return refused;
    if (const int refused = CheckOwnership(run.destination, yes))
        return refused;
    return Execute(run);
}

int URunCommand::Restore(const CCommandLine& line)
{
    const bool yes = line.Has("yes") || line.Has("dry-run");
    RunRequest run;
    run.preview = line.Has("dry-run");
    run.json = line.Has("json");
    std::string error;
    CEndPoint backup;
    // The backup is kept whole so that the room check uses its volume even when --from-folder
    // narrows the source.
    if (!backup.Resolve(line.mOperands[0], &error) || !run.destination.Resolve(line.mOperands[1], &error))
        return BadUsage(error);
    run.source = backup;
    // ResolveChild narrows only run.source, and backup stays as it was resolved.
    if (line.Has("from-folder") && !run.source.ResolveChild(line.Value("from-folder"), &error))
        return BadUsage(error);

    ActionSettingsStruct& settings = run.settings;
    settings.actionKind = ActionSettingsStruct::kRestore;
    settings.restoreAction = line.Has("from-folder") ? 2 : 1;
    settings.userFolders = line.Has("skip-user-folders") ? 1 : 0;
    settings.noDeletions = line.Has("no-deletions");
    settings.source = run.source.mSpec;
    settings.destination = run.destination.mSpec;

    if (run.source.SameItem(run.destination))
        return Refuse("the backup and the target are the same");
    // A restore may target the startup volume.
    if (const int refused = CheckWritable(run.destination, true))
        return refused;
    if (const int refused = CheckDeletions(run, yes))
        return refused;
    if (backup.mIsVolume && !settings.userFolders)
        if (const int refused = CheckRoom(backup.mVRefNum, run.destination.mVRefNum))
            return refused;
    // A restore always asks before replacing, unless --yes or --dry-run is given. The ownership
    // question comes after this one.
    if (!UQuestion::Confirm("the items of \"" + run.destination.mShownName + "\" will be replaced by those of \"" +
                                run.source.mShownName + "\".",
                            yes))
        return kExitRefused;
    if (const int refused = CheckOwnership(run.destination, yes))
        return refused;
    return Execute(run);
}
