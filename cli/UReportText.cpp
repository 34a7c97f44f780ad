/*
 * Renders a run's report header and its log as terminal text or as JSON. Both printers read each
 * log record through EntryAt, which copies it and keeps its name within the bytes the record
 * really holds. Print shows the header counts and then only the log entries up to the last one
 * that failed, indented by depth. PrintJSON writes every header field and every entry. Error
 * classes and the run's state are shown with strings from the resource lists below.
 */
#include "cli/UReportText.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/UText.h"
#include "engine/UReportFile.h"
#include "filesystem/UVolumeChoice.h"
#include "platform/DateTimeUtils.h"
#include "platform/Resources.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr ResIDT kErrorClassStrings = 131;
constexpr ResIDT kReportStateStrings = 133;

// A copy of entry `index`; a name longer than its record is cut to the record.
LogEntryStruct EntryAt(CListStructs& log, long index)
{
    LogEntryStruct entry{};
    const long length = log.GetNthStruct(index, &entry, sizeof entry);
    // The bytes of the record past its fixed part are the room the name has. For example, a record
    // of kLogEntrySize + 5 bytes keeps at most 5 name characters, even if its length byte says 20.
    // A record shorter than the fixed part gets an empty name.
    const long nameRoom = length - UReportFile::kLogEntrySize;
    entry.name[0] = UInt8(nameRoom < 0 ? 0 : std::min<long>(entry.name[0], nameRoom));
    return entry;
}

std::string IndexedString(ResIDT list, short index)
{
    Str255 text = {0};
    // A zero or negative index gives an empty string and reads no resource.
    if (index > 0)
        GetIndString(text, list, index);
    return UText::FromPString(text);
}

std::string Number(UInt32 value)
{
    Str255 text;
    // The value is passed as a long and printed with thousands grouped.
    CStr255::ConvLongToString(long(value), text, kFormatGroupThousands);
    return UText::FromPString(text);
}

std::string StartDate(UInt32 seconds)
{
    Str255 date;
    Str255 time;
    CStr255::ConvDateToString(seconds, date, kFormatDateShort);
    // The date is taken from the full count of seconds, and the time from the seconds within its
    // day.
    CStr255::ConvTimeToString(seconds % 86400, time, kFormatTimeSeconds);
    return UText::FromPString(date) + " " + UText::FromPString(time);
}

std::string ISODate(UInt32 seconds)
{
    DateTimeRec date{};
    SecondsToDate(seconds, &date);
    char text[64];
    // Gives a local timestamp with no zone, built from the fields that SecondsToDate fills in.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                  date.minute, date.second);
    return text;
}

} // namespace

void UReportText::Print(std::ostream& out, const ReportHeaderStruct& header, CListStructs& log)
{
    Str255 filesAndSize;
    // GetNumAndSize turns the file count and the kilobytes into one line of text.
    UVolumeChoice::GetNumAndSize(long(header.filesHandled), header.kilobytesHandled, filesAndSize);
    out << UText::FromPString(header.title) << "\n"
        << StartDate(header.startDate) << "\n"
        << UText::FromPString(filesAndSize) << "\n"
        << Number(header.newFiles) << " new, " << Number(header.replacedFiles) << " replaced, "
        << Number(header.deletedFiles) << " deleted, " << Number(header.errors) << " errors\n";
    if (header.linkedFiles != 0)
        out << Number(header.linkedFiles) << " of them linked to another name of the same file\n";
    // Said once, however many names it concerns.
    if (header.unlinkedFiles != 0)
        out << Number(header.unlinkedFiles)
            << " names of hard-linked files copied as files of their own: the destination refused the link\n";
    // An unfinished run shows state string 2, and a finished but cancelled run shows string 1. A
    // run that finished and was not cancelled gets no state line.
    if (!header.finished)
        out << IndexedString(kReportStateStrings, 2) << "\n";
    else if (header.cancelled)
        out << IndexedString(kReportStateStrings, 1) << "\n";

    // Trailing entries with error class 0 lead to no failure, so they are dropped. For example, in
    // 5 entries whose last failure is entry 3, entries 1 to 3 are printed. A log with no failure
    // prints no "Failures" section at all.
    long last = log.GetCount();
    while (last > 0 && EntryAt(log, last).errorClass == 0)
        --last;
    if (last == 0)
        return;
    out << "\nFailures:\n";
    for (long index = 1; index <= last; ++index) {
        const LogEntryStruct entry = EntryAt(log, index);
        // The indent is 2 × (level + 1), so level 0 gets 2 spaces and level 2 gets 6.
        out << std::string(2 * (std::size_t(entry.level) + 1), ' ') << UText::FromPString(entry.name);
        if (entry.isFolder)
            out << "/";
        if (entry.errorClass != 0)
            out << "  [" << IndexedString(kErrorClassStrings, entry.errorClass) << "]";
        out << "\n";
    }
}

void UReportText::PrintJSON(std::ostream& out, const ReportHeaderStruct& header, CListStructs& log)
{
    out << "{\n"
        << "  \"title\": " << UText::Quoted(UText::FromPString(header.title)) << ",\n"
        << "  \"startDate\": " << UText::Quoted(ISODate(header.startDate)) << ",\n"
        << "  \"volume\": " << header.vRefNum << ",\n"
        << "  \"filesHandled\": " << header.filesHandled << ",\n"
        << "  \"kilobytesHandled\": " << header.kilobytesHandled << ",\n"
        << "  \"newFiles\": " << header.newFiles << ",\n"
        << "  \"replacedFiles\": " << header.replacedFiles << ",\n"
        << "  \"deletedFiles\": " << header.deletedFiles << ",\n"
        << "  \"linkedFiles\": " << header.linkedFiles << ",\n"
        << "  \"unlinkedFiles\": " << header.unlinkedFiles << ",\n"
        << "  \"errors\": " << header.errors << ",\n"
        << "  \"cancelled\": " << (header.cancelled ? "true" : "false") << ",\n"
        << "  \"finished\": " << (header.finished ? "true" : "false") << ",\n"
        << "  \"entries\": [";
    // Every entry is listed, including the folder entries that Print would drop.
    for (long index = 1; index <= log.GetCount(); ++index) {
        const LogEntryStruct entry = EntryAt(log, index);
        // Each entry after the first is preceded by a comma, so the array stays valid JSON.
        out << (index == 1 ? "\n" : ",\n") << "    {\"level\": " << int(entry.level)
            << ", \"kind\": " << (entry.isFolder ? "\"folder\"" : "\"file\"")
            << ", \"errorClass\": " << int(entry.errorClass);
        if (entry.errorClass != 0)
            out << ", \"error\": " << UText::Quoted(IndexedString(kErrorClassStrings, entry.errorClass));
        out << ", \"name\": " << UText::Quoted(UText::FromPString(entry.name)) << "}";
    }
    // An empty log closes as "[]" on the same line. Otherwise the closing bracket goes on its own
    // line.
    out << (log.GetCount() ? "\n  ]\n}\n" : "]\n}\n");
}
