#pragma once
// The volumes the machine can start from next: the startup volume "/" first, then every
// other mounted volume that holds a Linux system (an os-release file and a kernel at
// its root), at its first mount point, in mount order. A volume's name is its label,
// else its mount point's last component; "/" without a label is named after the host.

#include <QList>
#include <QString>

struct VolumeRecord {
    QString name;
    QString mountPoint;
};

namespace StartupVolumes {

QList<VolumeRecord> InstalledSystems();

// Whether the folder `root` is the root of a Linux system.
bool HoldsSystem(const QString& root);

} // namespace StartupVolumes
