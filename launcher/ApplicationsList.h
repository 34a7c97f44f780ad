#pragma once
// The rows of the launcher's outline for one folder: application packages, single-file
// applications (executable files: programs and scripts) and the folders that hold
// applications at any depth, in the order the directory lists them.

#include <QList>
#include <QSet>
#include <QString>

struct ApplicationRecord {
    enum class Type { Application, Directory, DesktopFolder, DesktopEntry };

    QString name;     // the text shown
    QString fullPath; // the item; for a desktop entry its .desktop file
    Type type = Type::Application;

    bool operator==(const ApplicationRecord&) const = default;
};

class ApplicationsList {
public:
    // `ownName` is the launcher's own executable name: a package of that name is left out.
    explicit ApplicationsList(QString ownName);

    // The rows of `path` (ending with "/"); packages and single-file applications
    // when `packages` is set, folders that hold applications when `folders` is set.
    QList<ApplicationRecord> AtPath(const QString& path, bool packages, bool folders) const;

    static bool IsSingleFileApplication(const QString& path);

private:
    // The rows of `path`, only the first when `firstOnly`. A folder that is one of its
    // own `ancestors` (a symbolic link leading back up) is not entered again.
    QList<ApplicationRecord> Collect(const QString& path, bool packages, bool folders, const QSet<QString>& ancestors,
                                     bool firstOnly) const;

    QString mOwnName;
};
