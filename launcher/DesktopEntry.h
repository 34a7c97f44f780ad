#pragma once
// An application of the desktop: a ".desktop" file of the freedesktop desktop entry
// format (group [Desktop Entry]). Entries that the desktop's menus hide (NoDisplay,
// Hidden, a TryExec program that is missing, OnlyShowIn/NotShowIn against
// $XDG_CURRENT_DESKTOP) are not offered.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopEntry {
public:
    // The entry of `file` when it is an application the menus show.
    static std::optional<DesktopEntry> Read(const QString& file);
    // The shown applications of `folder` and its subfolders, sorted by name.
    static QList<DesktopEntry> InFolder(const QString& folder);

    const QString& File() const { return mFile; }
    const QString& Name() const { return mName; }
    const QString& Icon() const { return mIcon; }

    // The command line as the desktop runs it with no files: Exec split by its quoting
    // rules, field codes expanded or dropped, in a terminal when Terminal is set.
    QStringList CommandLine() const;
    // Starts the command line detached, in the entry's working folder.
    bool Launch() const;

private:
    QString mFile;
    QString mName;
    QString mIcon;
    QString mExec;
    QString mWorkingFolder;
    bool mTerminal = false;
};
