/*
 * Lists one folder's launchable items: application packages, single-file programs and scripts, and
 * subfolders that lead to an application. To test a subfolder, Collect recurses with firstOnly,
 * stopping at the first item found. It carries a set of canonical ancestor paths so that symbolic
 * links pointing back up are not followed in circles.
 */
#include "launcher/ApplicationsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "launcher/ApplicationPackage.h"

namespace {

// Directory order, hidden items left out as the desktop hides them.
QStringList Entries(const QString& path)
{
    // QDir::Hidden is not set, so dot-named items are left out; Unsorted keeps the directory's own
    // order.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
}

} // namespace

ApplicationsList::ApplicationsList(QString ownName) : mOwnName(std::move(ownName))
{
}

bool ApplicationsList::IsSingleFileApplication(const QString& path)
{
    const QFileInfo info(path);
    // It must be a regular file with execute permission before its contents are checked.
    if (!info.isFile() || !info.isExecutable())
        return false;
    // A document that merely carries an execute bit is no program.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    // At most four bytes are read: the ELF magic number marks a program and "#!" marks a script;
    // shorter or empty files match neither.
    return start == QByteArray("\x7f" "ELF", 4) || start.startsWith("#!");
}

QList<ApplicationRecord> ApplicationsList::AtPath(const QString& path, bool packages, bool folders) const
{
    // The starting folder's canonical path seeds the ancestors, so a link back to it is skipped.
    return Collect(path, packages, folders, {QFileInfo(path).canonicalFilePath()}, false);
}

QList<ApplicationRecord> ApplicationsList::Collect(const QString& path, bool packages, bool folders,
                                                   const QSet<QString>& ancestors, bool firstOnly) const
{
    QList<ApplicationRecord> records;
    for (const QString& name : Entries(path)) {
        // In firstOnly mode one record is enough to prove a folder leads to an application.
        if (firstOnly && !records.isEmpty())
            break;
        // The name is appended directly, so the path must already end with "/".
        const QString full = path + name;
        if (packages && ApplicationPackage::IsPackage(full)) {
            const ApplicationPackage package(full);
            // A package with the launcher's own name is skipped.
            if (package.Name() != mOwnName)
                records.append({package.Name(), full, ApplicationRecord::Type::Application});
        } else if (packages && IsSingleFileApplication(full)) {
            records.append({name, full, ApplicationRecord::Type::Application});
        } else if (folders && QFileInfo(full).isDir()) {
            const QString canonical = QFileInfo(full).canonicalFilePath();
            // For example, a link inside "/A" that points to "/A" canonicalises to "/A", which is
            // already an ancestor, so it is skipped.
            if (ancestors.contains(canonical))
                continue;
            QSet<QString> inner = ancestors;
            inner.insert(canonical);
            // Only folders that lead to an application are listed.
            if (!Collect(full + QLatin1Char('/'), true, true, inner, true).isEmpty())
                records.append({name, full, ApplicationRecord::Type::Directory});
        }
    }
    return records;
}
