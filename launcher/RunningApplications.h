#pragma once
// Which applications run: a snapshot of every process's executable (/proc/PID/exe).
// A package runs when an executable lies inside it, a single file when it is that file.

#include <QList>
#include <QString>

#include <sys/types.h>

class RunningApplications {
public:
    // Takes a new snapshot; answers whether it differs from the last one.
    bool Refresh();

    // False for an empty path.
    bool IsRunning(const QString& path) const;
    // The processes running the application at `path`.
    QList<pid_t> Processes(const QString& path) const;

private:
    struct Process {
        pid_t pid;
        QString executable;
        bool operator==(const Process&) const = default;
    };

    QList<Process> mProcesses;
};
