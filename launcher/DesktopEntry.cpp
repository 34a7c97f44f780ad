/*
 * Reads freedesktop desktop entry files and starts the programs they describe. ReadGroup collects
 * the key/value pairs of the [Desktop Entry] group. Read rejects entries that are not
 * applications, are hidden, are meant for other desktops, or whose TryExec is not found, then
 * keeps the localised name and icon. InFolder gathers the entries in a folder tree, sorted by
 * name. CommandLine splits Exec into arguments and expands or drops its field codes; Launch starts
 * the result detached.
 */
#include "launcher/DesktopEntry.h"

#include <QCollator>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace {

using Group = std::map<QString, QString>;

// The keys of the [Desktop Entry] group, escapes of string values left as they are.
Group ReadGroup(const QString& file)
{
    // Duplicate keys keep their first value, since emplace does not overwrite.
    Group group;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return group;
    QTextStream stream(&input);
    bool inGroup = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An index of -1 means no "=", and 0 means an empty key; both lines are skipped, as are
        // comments.
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        group.emplace(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return group;
}

QString Value(const Group& group, const QString& key)
{
    const auto found = group.find(key);
    return found == group.end() ? QString() : found->second;
}

// The localised value: "Key[ll_CC]", then "Key[ll]", then "Key".
QString LocalisedValue(const Group& group, const QString& key)
{
    // For a locale of "de_DE" this tries "Name[de_DE]", then "Name[de]", then "Name".
    const QString locale = QLocale().name();
    for (const QString& suffix : {locale, locale.section(QLatin1Char('_'), 0, 0)}) {
        const QString value = Value(group, key + QLatin1Char('[') + suffix + QLatin1Char(']'));
        if (!value.isEmpty())
            return value;
    }
    return Value(group, key);
}

bool IsTrue(const Group& group, const QString& key)
{
    // Only the exact lowercase text "true" counts.
    return Value(group, key) == QLatin1String("true");
}

bool ShownOnThisDesktop(const Group& group)
{
    // XDG_CURRENT_DESKTOP may name several desktops separated by colons, e.g. "ubuntu:GNOME".
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const auto listed = [&](const QString& key) {
        const QStringList names = Value(group, key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        return std::any_of(desktops.begin(), desktops.end(), [&](const QString& d) { return names.contains(d); });
    };
    // A non-empty OnlyShowIn that names none of the current desktops hides the entry, including
    // when the variable is unset.
    if (!Value(group, QStringLiteral("OnlyShowIn")).isEmpty() && !listed(QStringLiteral("OnlyShowIn")))
        return false;
    // NotShowIn hides the entry when it names any current desktop.
    return !listed(QStringLiteral("NotShowIn"));
}

// Exec's arguments: double quotes group, and within them a backslash escapes the next
// character; the string value's own escapes ("\\s", "\\\\") are undone first.
QStringList SplitExec(const QString& exec)
{
    QString text = exec;
    // Escaped backslashes become a placeholder first, so that a doubled backslash followed by "s"
    // ends as a backslash and "s", not as a space.
    text.replace(QLatin1String("\\\\"), QLatin1String("\x01")).replace(QLatin1String("\\s"), QLatin1String(" "));
    text.replace(QLatin1Char('\x01'), QLatin1Char('\\'));
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool started = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes a backslash takes the next character literally; a backslash at the very
        // end is kept as it is.
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text[++i];
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            // Setting started makes a pair of empty quotes produce an empty argument.
            started = true;
        } else if (!inQuotes && c.isSpace()) {
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments.append(current);
    return arguments;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::Read(const QString& file)
{
    const Group group = ReadGroup(file);
    // Only visible entries of Type "Application" meant for this desktop are kept.
    if (Value(group, QStringLiteral("Type")) != QLatin1String("Application") ||
        IsTrue(group, QStringLiteral("NoDisplay")) || IsTrue(group, QStringLiteral("Hidden")) ||
        !ShownOnThisDesktop(group))
        return std::nullopt;
    const QString tryExec = Value(group, QStringLiteral("TryExec"));
    // The TryExec program must be found on the PATH, or the entry is dropped.
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty())
        return std::nullopt;
    DesktopEntry entry;
    entry.mFile = file;
    entry.mName = LocalisedValue(group, QStringLiteral("Name"));
    entry.mIcon = LocalisedValue(group, QStringLiteral("Icon"));
    entry.mExec = Value(group, QStringLiteral("Exec"));
    entry.mWorkingFolder = Value(group, QStringLiteral("Path"));
    entry.mTerminal = IsTrue(group, QStringLiteral("Terminal"));
    // An entry with no name or no command cannot be shown or launched.
    if (entry.mName.isEmpty() || SplitExec(entry.mExec).isEmpty())
        return std::nullopt;
    return entry;
}

QList<DesktopEntry> DesktopEntry::InFolder(const QString& folder)
{
    QList<DesktopEntry> entries;
    // Subfolders are searched too, and only regular files ending in ".desktop" are read.
    QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        if (std::optional<DesktopEntry> entry = Read(files.next()))
            entries.append(*entry);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names are ordered by the locale's collation, ignoring case.
    std::sort(entries.begin(), entries.end(),
              [&](const DesktopEntry& a, const DesktopEntry& b) { return collator.compare(a.mName, b.mName) < 0; });
    return entries;
}

QStringList DesktopEntry::CommandLine() const
{
    QStringList command;
    for (const QString& argument : SplitExec(mExec)) {
        // No files are handed over: the file and address codes vanish.
        if (argument == QLatin1String("%i")) {
            // "%i" becomes two arguments, "--icon" and the icon, or nothing when the entry has no
            // icon.
            if (!mIcon.isEmpty())
                command << QStringLiteral("--icon") << mIcon;
            continue;
        }
        // These codes are removed only when they stand as a whole argument; inside a longer
        // argument they are dropped during expansion below.
        if (QStringList{"%f", "%F", "%u", "%U", "%d", "%D", "%n", "%N", "%v", "%m"}.contains(argument))
            continue;
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            // Ordinary characters and a trailing "%" are copied unchanged, so "50%" stays "50%".
            if (argument[i] != QLatin1Char('%') || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            // "%%" gives "%", "%c" the name and "%k" the entry's file; any other code vanishes, so
            // "--file=%f" becomes "--file=".
            const QChar code = argument[++i];
            if (code == QLatin1Char('%'))
                expanded += QLatin1Char('%');
            else if (code == QLatin1Char('c'))
                expanded += mName;
            else if (code == QLatin1Char('k'))
                expanded += mFile;
        }
        command.append(expanded);
    }
    if (mTerminal && !command.isEmpty())
        command = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")} + command;
    return command;
}

bool DesktopEntry::Launch() const
{
    QStringList command = CommandLine();
    if (command.isEmpty())
        return false;
    // The first word is the program and the rest its arguments; an empty Path lets the new process
    // inherit this process's working folder.
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command, mWorkingFolder);
}
