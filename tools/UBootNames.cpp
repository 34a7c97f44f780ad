/*
 * Parses, compares and rewrites the names a Linux system gives its file systems in fstab and
 * kernel command lines. Parse splits a spec into its kind, whether it is a /dev/disk link, and its
 * value. Named and Names build on Parse to match a spec against a volume's identity. Renamed, with
 * Format, gives the copy's name in the same form. RewriteFstab and RewriteCommandLines find specs
 * in text, by field or after "root=", and replace only those that name the source, leaving every
 * other byte as it was.
 */
#include "tools/UBootNames.h"

#include <strings.h>

#include <array>
#include <vector>

namespace {

enum class Kind { Uuid, Label, PartUuid, Device, Other };

struct Form {
    Kind kind;
    const char* tag;  // "UUID="
    const char* link; // "/dev/disk/by-uuid/"
};

constexpr std::array<Form, 3> kForms = {{
    {Kind::Uuid, "UUID=", "/dev/disk/by-uuid/"},
    {Kind::Label, "LABEL=", "/dev/disk/by-label/"},
    {Kind::PartUuid, "PARTUUID=", "/dev/disk/by-partuuid/"},
}};

struct ParsedSpec {
    Kind kind = Kind::Other;
    bool link = false;
    std::string value;
};

ParsedSpec Parse(const std::string& spec)
{
    for (const Form& form : kForms) {
        // Each form is tried as its tag, then as its link; surrounding matching quotes are
        // stripped from the value.
        for (const bool link : {false, true}) {
            const std::string prefix = link ? form.link : form.tag;
            if (spec.starts_with(prefix)) {
                std::string value = spec.substr(prefix.size());
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                return {form.kind, link, value};
            }
        }
    }
    // This comes after the forms because the /dev/disk links also begin with /dev/; anything else
    // is Kind::Other.
    if (spec.starts_with("/dev/"))
        return {Kind::Device, false, spec};
    return {};
}

// Device and Other have no form, so their value comes back unchanged.
std::string Format(Kind kind, bool link, const std::string& value)
{
    for (const Form& form : kForms) {
        if (form.kind == kind)
            return (link ? form.link : form.tag) + value;
    }
    return value;
}

bool SameUuid(const std::string& a, const std::string& b)
{
    // An empty name never matches, so an identity lacking that name is never matched by it. For
    // example, "ABCD-1234" matches "abcd-1234".
    return !a.empty() && a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A label can stand in an fstab field, and in a command line, only without blanks.
bool UsableLabel(const std::string& label)
{
    // fstab fields split at blanks, and command-line specs end at blanks and quotes, so such a
    // label would be cut short.
    return !label.empty() && label.find_first_of(" \t\\\"'") == std::string::npos;
}

struct Field {
    std::size_t begin;
    std::size_t end;
};

// Each field holds offsets into `line`, so it can be replaced in place. For example, "UUID=x /
// ext4" gives {0,6}, {7,8} and {9,13}.
std::vector<Field> Fields(const std::string& line)
{
    std::vector<Field> fields;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        fields.push_back({at, end});
        at = end;
    }
    return fields;
}

// Each line of `text` through `change`, the line ends kept.
template <typename Change>
std::string EachLine(const std::string& text, Change change)
{
    // "a\nb" keeps its single break, a final newline stays, and empty text gives empty text.
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        change(line);
        result += line;
        if (end < text.size())
            result += '\n';
        at = end + 1;
    }
    return result;
}

bool IsEntry(const std::string& line, const std::vector<Field>& fields)
{
    // A line is a comment only when its first field begins with '#'; lines with fewer than three
    // fields are skipped.
    return fields.size() >= 3 && line[fields[0].begin] != '#';
}

std::string FieldText(const std::string& line, const Field& field)
{
    return line.substr(field.begin, field.end - field.begin);
}

} // namespace

VolumeIdentityStruct UBootNames::Named(const std::string& spec)
{
    const ParsedSpec parsed = Parse(spec);
    VolumeIdentityStruct identity;
    switch (parsed.kind) {
    case Kind::Uuid:
        identity.uuid = parsed.value;
        break;
    case Kind::Label:
        identity.label = parsed.value;
        break;
    case Kind::PartUuid:
        identity.partUuid = parsed.value;
        break;
    case Kind::Device:
        identity.device = parsed.value;
        break;
    case Kind::Other:
        break;
    }
    return identity;
}

bool UBootNames::Names(const std::string& spec, const VolumeIdentityStruct& identity)
{
    const VolumeIdentityStruct named = Named(spec);
    // Labels and device paths compare exactly; only the UUIDs ignore case.
    return SameUuid(named.uuid, identity.uuid) || (!named.label.empty() && named.label == identity.label) ||
           SameUuid(named.partUuid, identity.partUuid) || (!named.device.empty() && named.device == identity.device);
}

std::string UBootNames::Renamed(const std::string& spec, const VolumeIdentityStruct& source,
                                const VolumeIdentityStruct& copy)
{
    const ParsedSpec parsed = Parse(spec);
    // A device path, Other, or a label the copy cannot use or shares with the source falls through
    // to UUID in the spec's form. For example, /dev/disk/by-label/ROOT with the copy's label also
    // ROOT becomes /dev/disk/by-uuid/ followed by the copy's UUID, and /dev/sdb1 becomes UUID=
    // followed by it.
    if (parsed.kind == Kind::Label && UsableLabel(copy.label) && copy.label != source.label)
        return Format(Kind::Label, parsed.link, copy.label);
    if (parsed.kind == Kind::PartUuid && !copy.partUuid.empty())
        return Format(Kind::PartUuid, parsed.link, copy.partUuid);
    return Format(Kind::Uuid, parsed.link, copy.uuid);
}

std::string UBootNames::SpecMountedAt(const std::string& fstab, const std::string& mountPoint)
{
    std::string spec;
    EachLine(fstab, [&](const std::string& line) {
        const std::vector<Field> fields = Fields(line);
        // The first entry for the mount point wins.
        if (spec.empty() && IsEntry(line, fields) && FieldText(line, fields[1]) == mountPoint)
            spec = FieldText(line, fields[0]);
    });
    return spec;
}

std::string UBootNames::RewriteFstab(const std::string& fstab, const VolumeIdentityStruct& source,
                                     const VolumeIdentityStruct& copy)
{
    return EachLine(fstab, [&](std::string& line) {
        const std::vector<Field> fields = Fields(line);
        // fields[2] is the file system type.
        if (!IsEntry(line, fields) || FieldText(line, fields[2]) == "swap")
            return;
        const std::string spec = FieldText(line, fields[0]);
        if (Names(spec, source))
            line.replace(fields[0].begin, spec.size(), Renamed(spec, source, copy));
    });
}

std::string UBootNames::RewriteCommandLines(const std::string& text, const VolumeIdentityStruct& source,
                                            const VolumeIdentityStruct& copy)
{
    constexpr std::string_view kRoot = "root=";
    std::string result = text;
    std::size_t at = 0;
    while ((at = result.find(kRoot, at)) != std::string::npos) {
        // "root=" counts only at a word start, so names like "fsroot=" are left alone; a start
        // just after a quote catches GRUB_CMDLINE_LINUX="root=...".
        const bool wordStart = at == 0 || std::string_view(" \t\n\"'").find(result[at - 1]) != std::string_view::npos;
        const std::size_t begin = at + kRoot.size();
        const std::size_t end = std::min(result.find_first_of(" \t\n\"'", begin), result.size());
        const std::string spec = result.substr(begin, end - begin);
        if (wordStart && Names(spec, source)) {
            const std::string renamed = Renamed(spec, source, copy);
            result.replace(begin, spec.size(), renamed);
            // Scanning resumes after the new name, so it is not matched again. Otherwise it
            // resumes at `end`, which is past `at` even for an empty spec.
            at = begin + renamed.size();
        } else {
            at = end;
        }
    }
    return result;
}
