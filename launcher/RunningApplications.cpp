/*
 * Keeps a list of pid and executable pairs read from /proc, reports whether it changed since the
 * last read, and matches it against an application's path.
 */
#include "launcher/RunningApplications.h"

#include <QDir>
#include <QFileInfo>

bool RunningApplications::Refresh()
{
    QList<Process> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        // Non-numeric entries are not processes.
        if (!isNumber)
            continue;
        // Unreadable for other users' processes, and gone for a process that just ended.
        const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (!executable.isEmpty())
            processes.append({pid, executable});
    }
    // QDir sorts entries by name, so an unchanged set of processes compares equal in order.
    const bool changed = processes != mProcesses;
    mProcesses = std::move(processes);
    return changed;
}

QList<pid_t> RunningApplications::Processes(const QString& path) const
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const QString inside = target + QLatin1Char('/');
    QList<pid_t> found;
    for (const Process& process : mProcesses) {
        // The added slash keeps "/a/b" from matching an executable under "/a/bc".
        if (process.executable == target || process.executable.startsWith(inside))
            found.append(process.pid);
    }
    return found;
}

bool RunningApplications::IsRunning(const QString& path) const
{
    return !Processes(path).isEmpty();
}
