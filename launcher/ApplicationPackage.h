#pragma once
// An application package laid out the Mac way: a folder "X.app" holding
// Contents/Info.plist and its executable in Contents/MacOS. Only the top level of
// the information dictionary is read, and only its string entries.

#include <QString>

class ApplicationPackage {
public:
    explicit ApplicationPackage(const QString& path);

    // A folder whose name ends in ".app": the desktop treats it as one item.
    static bool IsPackage(const QString& path);

    // The string entry `key` of Contents/Info.plist; empty when there is none.
    QString InfoString(const QString& key) const;

    // "CFBundleName", else the folder's name without ".app".
    QString Name() const;
    // Contents/MacOS/ followed by "CFBundleExecutable", else by the folder's name without ".app".
    QString Executable() const;
    // The file that "CFBundleIconFile" names in Contents/Resources, with or without its
    // extension; empty when there is none.
    QString IconFile() const;

private:
    QString BaseName() const;

    QString mPath;
};
