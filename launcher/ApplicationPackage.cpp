/*
 * Reads a Mac-style application folder: its name decides whether it is a package, and its
 * Contents/Info.plist supplies the display name, executable and icon. InfoString streams through
 * the plist's XML for each request and returns only string values from the top-level dictionary.
 * Name, Executable and IconFile each fall back to the folder's name or to an empty result when an
 * entry is missing.
 */
#include "launcher/ApplicationPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

ApplicationPackage::ApplicationPackage(const QString& path) : mPath(path)
{
}

bool ApplicationPackage::IsPackage(const QString& path)
{
    const QFileInfo info(path);
    // The suffix check ignores case, so "Editor.APP" also counts, but only when it is a directory.
    return info.isDir() && info.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

QString ApplicationPackage::InfoString(const QString& key) const
{
    QFile file(mPath + QLatin1String("/Contents/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    // The plist's top-level dictionary is depth 1. Entering any dictionary clears the match, so a
    // key whose value is a dictionary never matches values nested inside it.
    int dictDepth = 0;
    bool keyMatched = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("dict")) {
            --dictDepth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("dict")) {
            ++dictDepth;
            keyMatched = false;
            continue;
        }
        // Only direct entries of the top-level dictionary are examined.
        if (dictDepth != 1)
            continue;
        if (xml.name() == QLatin1String("key")) {
            // readElementText consumes the key through its end tag, so the next start element at
            // depth 1 is this key's value.
            keyMatched = xml.readElementText() == key;
        } else if (keyMatched) {
            // The value that follows the key; a value of another kind ends the search.
            return xml.name() == QLatin1String("string") ? xml.readElementText() : QString();
        }
    }
    return {};
}

QString ApplicationPackage::BaseName() const
{
    QString name = QFileInfo(mPath).fileName();
    // Drops the four characters of ".app", e.g. "Editor.app" becomes "Editor"; this assumes the
    // path passed IsPackage.
    name.chop(4);
    return name;
}

QString ApplicationPackage::Name() const
{
    const QString name = InfoString(QStringLiteral("CFBundleName"));
    return name.isEmpty() ? BaseName() : name;
}

QString ApplicationPackage::Executable() const
{
    const QString executable = InfoString(QStringLiteral("CFBundleExecutable"));
    // For "/Apps/Editor.app" with no entry, the result is
    // "/Apps/Editor.app/Contents/MacOS/Editor".
    return mPath + QLatin1String("/Contents/MacOS/") + (executable.isEmpty() ? BaseName() : executable);
}

QString ApplicationPackage::IconFile() const
{
    const QString icon = InfoString(QStringLiteral("CFBundleIconFile"));
    // A name containing a slash is rejected, so the result stays directly in Contents/Resources.
    if (icon.isEmpty() || icon.contains(QLatin1Char('/')))
        return {};
    const QString base = mPath + QLatin1String("/Contents/Resources/") + icon;
    // The exact name is tried first, then with each extension in turn; for "icon" the first
    // regular file among icon, icon.png, icon.svg and icon.icns wins.
    for (const char* extension : {"", ".png", ".svg", ".icns"}) {
        if (QFileInfo(base + QLatin1String(extension)).isFile())
            return base + QLatin1String(extension);
    }
    return {};
}
