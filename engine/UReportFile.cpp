/*
 * Converts a report between its in-memory header and log list and the bytes of a report file. The
 * bytes start with the creator code, the report magic and the version, each big-endian. Next comes
 * the header, whose integers are placed by one field table, ForEachField, shared by Encode and
 * Decode, and then the log list. Read loads the first 8 bytes, reads the rest only when they begin
 * a report, and hands the bytes to Decode.
 */
#include "engine/UReportFile.h"

#include <algorithm>
#include <cstring>

#include "filesystem/CFileObject.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"

namespace {

constexpr long kLogStep = 260;

// The header's fields in file order: offset and size of each integer.
struct Field {
    std::size_t offset;
    std::size_t size;
};

void Put(std::vector<UInt8>& out, std::size_t offset, UInt32 value, std::size_t size)
{
    // Sizes other than 4 or 2 are written as one byte, which matches the table's 1-byte fields.
    if (size == 4)
        PutBigEndian32(out.data() + offset, value);
    else if (size == 2)
        PutBigEndian16(out.data() + offset, UInt16(value));
    else
        out[offset] = UInt8(value);
}

UInt32 Get(const UInt8* bytes, std::size_t size)
{
    return size == 4 ? GetBigEndian32(bytes) : size == 2 ? GetBigEndian16(bytes) : bytes[0];
}

// Every integer of the header, in order, with the member it is kept in.
template <typename Header, typename Visit>
void ForEachField(Header& header, Visit visit)
{
    visit(Field{0, 2}, header.vRefNum);
    visit(Field{2, 2}, header.reserved1);
    visit(Field{4, 4}, header.startDate);
    visit(Field{8, 4}, header.filesHandled);
    visit(Field{12, 4}, header.kilobytesHandled);
    visit(Field{16, 4}, header.newFiles);
    visit(Field{20, 4}, header.replacedFiles);
    visit(Field{24, 4}, header.deletedFiles);
    visit(Field{28, 4}, header.linkedFiles);
    visit(Field{32, 4}, header.errors);
    visit(Field{36, 1}, header.cancelled);
    visit(Field{37, 1}, header.finished);
    visit(Field{38, 2}, header.reserved3);
    visit(Field{40, 4}, header.unlinkedFiles);
}

constexpr std::size_t kReservedOffset = 44;
constexpr std::size_t kTitleOffset = 72;

Boolean ValidEntries(CListStructs& log)
{
    for (long i = 1; i <= log.GetCount(); ++i) {
        const UInt8* entry = reinterpret_cast<const UInt8*>(log.GetNthStructPtr(i));
        const long length = log.GetNthStructLength(i);
        // Byte 4 plus kLogEntrySize must equal the entry's length, and a single bad entry fails
        // the whole log.
        if (!entry || length < UReportFile::kLogEntrySize || entry[4] + UReportFile::kLogEntrySize != length)
            return false;
    }
    return true;
}

} // namespace

CListStructs* UReportFile::NewLog()
{
    return new CListStructs(nullptr, CListStructs::kOwnLength8, kLogStep);
}

LogEntryStruct UReportFile::MakeLogEntry(ConstStr255Param name, SInt32 level, Boolean isFolder, SInt16 errorClass)
{
    LogEntryStruct entry{};
    // The record's length byte holds name + 5: a longer name is cut to fit it.
    const UInt8 nameLength = std::min<UInt8>(name[0], 255 - kLogEntrySize);
    entry.length = UInt8(nameLength + kLogEntrySize);
    entry.level = UInt8(level);
    entry.isFolder = isFolder ? 1 : 0;
    entry.errorClass = UInt8(errorClass & 0xFF);
    entry.name[0] = nameLength;
    std::memcpy(entry.name + 1, name + 1, nameLength);
    return entry;
}

std::vector<UInt8> UReportFile::Encode(const ReportHeaderStruct& header, CListStructs& log)
{
    std::vector<UInt8> out(kPreambleSize + kHeaderSize, 0);
    PutBigEndian32(out.data(), kCreator);
    PutBigEndian32(out.data() + 4, kReportMagic);
    PutBigEndian32(out.data() + 8, kVersion);
    // Each member is widened to UInt32 and written big-endian at its table offset and size.
    ForEachField(header, [&](Field field, auto value) { Put(out, kPreambleSize + field.offset, UInt32(value), field.size); });
    std::memcpy(out.data() + kPreambleSize + kReservedOffset, header.reserved4, sizeof header.reserved4);
    std::memcpy(out.data() + kPreambleSize + kTitleOffset, header.title, sizeof header.title);
    log.WriteToBytes(out, true);
    return out;
}

UReportFile::DecodeResult UReportFile::Decode(std::span<const UInt8> bytes, ReportHeaderStruct* header,
                                              CListStructs* log)
{
    // A file cut inside the magic codes is a short report; other bytes are no report at all.
    UInt8 magic[8];
    PutBigEndian32(magic, kCreator);
    PutBigEndian32(magic + 4, kReportMagic);
    // Only as many bytes as the file has are compared, so a 5-byte file that matches the start of
    // the magic is a short header, not a foreign file.
    const std::size_t compared = std::min(bytes.size(), sizeof magic);
    if (bytes.empty() || std::memcmp(bytes.data(), magic, compared) != 0)
        return DecodeResult::kNotAReport;
    if (bytes.size() < kPreambleSize + kHeaderSize)
        return DecodeResult::kShortHeader;
    if (GetBigEndian32(bytes.data() + 8) != kVersion)
        return DecodeResult::kUnsupportedVersion;

    const UInt8* fields = bytes.data() + kPreambleSize;
    ForEachField(*header, [&](Field field, auto& value) {
        // Each value is narrowed back to the type of its member.
        value = static_cast<std::remove_reference_t<decltype(value)>>(Get(fields + field.offset, field.size));
    });
    std::memcpy(header->reserved4, fields + kReservedOffset, sizeof header->reserved4);
    std::memcpy(header->title, fields + kTitleOffset, sizeof header->title);
    // The title's length byte is capped so the Pascal string never runs past its array.
    header->title[0] = std::min<UInt8>(header->title[0], sizeof header->title - 1);

    const std::span<const UInt8> rest = bytes.subspan(kPreambleSize + kHeaderSize);
    const ListReadResult read = log->ReadFromBytes(rest, true);
    // The log must be present, read without error and use every remaining byte; header and log
    // keep what was read even when kBadLog is returned.
    if (rest.empty() || !read.ok || read.consumed != rest.size() || !ValidEntries(*log))
        return DecodeResult::kBadLog;
    return DecodeResult::kOK;
}

UReportFile::DecodeResult UReportFile::Read(FSSpec* spec, ReportHeaderStruct* header, CListStructs* log)
{
    CFileObject file(spec);
    const long size = file.GetFileDataSize();
    // An empty file, or one that cannot be opened, is reported as not a report.
    if (size <= 0 || file.OpenDataFork(fsRdPerm) != noErr)
        return DecodeResult::kNotAReport;
    // The magic codes first, so that no other file is read whole.
    std::vector<UInt8> bytes(std::size_t(std::min<long>(size, 8)));
    OSErr err = file.ReadBytes(bytes.data(), long(bytes.size()));
    // With exactly 8 matching bytes, Decode stops at kShortHeader before touching header or log,
    // since 8 bytes are fewer than preamble and header together; a file of 8 bytes or fewer is
    // decoded from that prefix alone.
    if (err == noErr && size > 8 && Decode(bytes, header, log) != DecodeResult::kNotAReport) {
        bytes.resize(std::size_t(size));
        err = file.ReadBytes(bytes.data() + 8, size - 8);
    }
    file.Close();
    if (err != noErr)
        return DecodeResult::kNotAReport;
    return Decode(bytes, header, log);
}
