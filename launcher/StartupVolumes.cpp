#include "launcher/StartupVolumes.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>

namespace {

QString VolumeName(const QStorageInfo& volume)
{
    if (!volume.name().isEmpty())
        return volume.name();
    return volume.isRoot() ? QSysInfo::machineHostName() : QFileInfo(volume.rootPath()).fileName();
}

} // namespace

namespace StartupVolumes {

bool HoldsSystem(const QString& root)
{
    const QDir folder(root);
    const bool hasRelease = QFileInfo(folder.filePath(QStringLiteral("etc/os-release"))).exists() ||
                            QFileInfo(folder.filePath(QStringLiteral("usr/lib/os-release"))).exists();
    // The link at the root counts as it stands: its target may be absolute, meant for the
    // system it belongs to.
    const QFileInfo link(folder.filePath(QStringLiteral("vmlinuz")));
    const bool hasKernel =
        link.exists() || link.isSymLink() ||
        !QDir(folder.filePath(QStringLiteral("boot"))).entryList({QStringLiteral("vmlinuz*")}, QDir::Files).isEmpty();
    return hasRelease && hasKernel;
}

QList<VolumeRecord> InstalledSystems()
{
    const QStorageInfo startup = QStorageInfo::root();
    QList<VolumeRecord> volumes{{VolumeName(startup), QStringLiteral("/")}};
    QSet<QByteArray> devices{startup.device()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only block devices hold volumes; a device mounted twice counts once.
        if (!volume.device().startsWith("/dev/") || devices.contains(volume.device()))
            continue;
        devices.insert(volume.device());
        if (HoldsSystem(volume.rootPath()))
            volumes.append({VolumeName(volume), volume.rootPath()});
    }
    return volumes;
}

} // namespace StartupVolumes
