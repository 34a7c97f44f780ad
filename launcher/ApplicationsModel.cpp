/*
 * Presents the applications folder as a single-column tree model whose rows are heap Nodes, each
 * owning its children. Each index carries a Node pointer, and an invalid index stands for the
 * root. The constructor fills the root at once; a folder's rows are listed only when a view calls
 * fetchMore. Forget drops a folder's rows so the next expansion lists them anew. data uses the
 * shared RunningApplications object to colour rows whose application is running.
 */
#include "launcher/ApplicationsModel.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QSize>
#include <QStyle>

#include "launcher/ApplicationPackage.h"
#include "launcher/DesktopEntry.h"
#include "launcher/RunningApplications.h"

// One row. parent is a non-owning back pointer; fetched records whether children has been filled
// since the last Forget.
struct ApplicationsModel::Node {
    ApplicationRecord record;
    Node* parent = nullptr;
    QIcon icon;
    QString runningPath;
    bool fetched = false;
    std::vector<std::unique_ptr<Node>> children;

    // Finds its position by a linear search of the parent's children, so it must not be called on
    // the root, which has no parent.
    int Row() const
    {
        for (std::size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this)
                return int(i);
        }
        return -1;
    }
    // Only folder rows can ever be expanded.
    bool IsFolder() const
    {
        return record.type == ApplicationRecord::Type::Directory ||
               record.type == ApplicationRecord::Type::DesktopFolder;
    }
};

namespace {

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    // Uses the theme's icon by name, or the style's standard icon when the theme lacks it.
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}

QIcon ApplicationIcon()
{
    return ThemeIcon(QStringLiteral("application-x-executable"), QStyle::SP_FileIcon);
}

QIcon FolderIcon()
{
    return ThemeIcon(QStringLiteral("folder"), QStyle::SP_DirIcon);
}

// The picture in `file`, else the desktop theme's icon of an application.
QIcon IconInFile(const QString& file)
{
    // Missing or unreadable files fall back to the generic application icon.
    return !file.isEmpty() && QImageReader(file).canRead() ? QIcon(file) : ApplicationIcon();
}

QIcon IconOfApplication(const QString& path)
{
    // Only packages name an icon file; single-file applications get the generic icon.
    return IconInFile(ApplicationPackage::IsPackage(path) ? ApplicationPackage(path).IconFile() : QString());
}

// An entry's icon is a file or a name in the desktop's icon theme.
QIcon IconOfEntry(const QString& icon)
{
    // An absolute path is read as an image file; anything else is looked up as a theme name.
    return QFileInfo(icon).isAbsolute() ? IconInFile(icon) : QIcon::fromTheme(icon, ApplicationIcon());
}

} // namespace

ApplicationsModel::ApplicationsModel(ApplicationsList list, QString applicationsFolder, QString desktopEntriesFolder,
                                     const RunningApplications& running, QObject* parent)
    : QAbstractItemModel(parent), mList(std::move(list)), mDesktopEntriesFolder(std::move(desktopEntriesFolder)),
      mRunning(running), mRoot(std::make_unique<Node>())
{
    mRoot->record = {QString(), applicationsFolder, ApplicationRecord::Type::Directory};
    // The root is listed at once and marked fetched below, so fetchMore never re-lists it.
    mRoot->children = Children(mRoot.get());
    // The desktop's applications follow, as a folder of their own when there are any.
    if (!DesktopEntry::InFolder(mDesktopEntriesFolder).isEmpty()) {
        auto node = std::make_unique<Node>();
        node->record = {tr("Desktop Applications"), mDesktopEntriesFolder, ApplicationRecord::Type::DesktopFolder};
        node->parent = mRoot.get();
        node->icon = FolderIcon();
        mRoot->children.push_back(std::move(node));
    }
    mRoot->fetched = true;
}

ApplicationsModel::~ApplicationsModel() = default;

std::vector<std::unique_ptr<ApplicationsModel::Node>> ApplicationsModel::Children(Node* parent) const
{
    std::vector<std::unique_ptr<Node>> children;
    const auto add = [&](ApplicationRecord record, QIcon icon, QString runningPath) {
        auto node = std::make_unique<Node>();
        node->record = std::move(record);
        node->parent = parent;
        node->icon = std::move(icon);
        node->runningPath = std::move(runningPath);
        children.push_back(std::move(node));
    };
    // Desktop entries get an empty running path, so they are never matched to a running
    // application.
    if (parent->record.type == ApplicationRecord::Type::DesktopFolder) {
        // As the desktop's menus do, each launch of an entry starts it anew.
        for (const DesktopEntry& entry : DesktopEntry::InFolder(parent->record.fullPath))
            add({entry.Name(), entry.File(), ApplicationRecord::Type::DesktopEntry}, IconOfEntry(entry.Icon()),
                QString());
        return children;
    }
    QString path = parent->record.fullPath;
    // ApplicationsList appends names directly, so the folder path needs a trailing slash.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (const ApplicationRecord& record : mList.AtPath(path, true, true)) {
        if (record.type == ApplicationRecord::Type::Directory)
            add(record, FolderIcon(), QString());
        else
            add(record, IconOfApplication(record.fullPath), record.fullPath);
    }
    return children;
}

ApplicationsModel::Node* ApplicationsModel::NodeOf(const QModelIndex& index) const
{
    // An invalid index maps to the root, which is why functions taking a parent index work for
    // top-level rows.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : mRoot.get();
}

const ApplicationRecord* ApplicationsModel::Record(const QModelIndex& index) const
{
    return index.isValid() ? &NodeOf(index)->record : nullptr;
}

QString ApplicationsModel::RunningPath(const QModelIndex& index) const
{
    return index.isValid() ? NodeOf(index)->runningPath : QString();
}

void ApplicationsModel::Forget(const QModelIndex& index)
{
    Node* node = NodeOf(index);
    // The root and folders that were never fetched have nothing to forget.
    if (!index.isValid() || !node->fetched)
        return;
    if (!node->children.empty()) {
        // Removal is announced to views so their indexes into the dropped Nodes are invalidated
        // before the Nodes are freed.
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    // Cleared even when there were no rows, so the next expansion lists the folder again.
    node->fetched = false;
}

QModelIndex ApplicationsModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    // Only column 0 exists; an out-of-range row gives an invalid index.
    if (column != 0 || row < 0 || std::size_t(row) >= node->children.size())
        return {};
    return createIndex(row, column, node->children[std::size_t(row)].get());
}

QModelIndex ApplicationsModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
    // Top-level rows report an invalid parent, since the root has no index of its own.
    if (!child.isValid() || node->parent == mRoot.get())
        return {};
    return createIndex(node->parent->Row(), 0, node->parent);
}

int ApplicationsModel::rowCount(const QModelIndex& parent) const
{
    return int(NodeOf(parent)->children.size());
}

int ApplicationsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool ApplicationsModel::hasChildren(const QModelIndex& parent) const
{
    // Folders claim children before they are fetched so views show an expander; an empty folder
    // shows no rows once expanded.
    return !parent.isValid() ? !mRoot->children.empty() : NodeOf(parent)->IsFolder();
}

bool ApplicationsModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return parent.isValid() && node->IsFolder() && !node->fetched;
}

void ApplicationsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    Node* node = NodeOf(parent);
    std::vector<std::unique_ptr<Node>> children = Children(node);
    // Set even when nothing was found, so an empty folder is not listed again until it is
    // forgotten.
    node->fetched = true;
    if (children.empty())
        return;
    // With three children, rows 0 to 2 are announced.
    beginInsertRows(parent, 0, int(children.size()) - 1);
    node->children = std::move(children);
    endInsertRows();
}

QVariant ApplicationsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = NodeOf(index);
    const bool running = mRunning.IsRunning(node->runningPath);
    switch (role) {
    case Qt::DisplayRole:
        // The name is preceded by a space, e.g. "Editor" is shown as " Editor".
        return QString(QLatin1Char(' ') + node->record.name);
    case Qt::DecorationRole:
        return node->icon;
    case Qt::FontRole: {
        QFont font = QApplication::font();
        // Letters are spaced by 0.3 pixels beyond the application's font.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        return font;
    }
    case Qt::TextAlignmentRole:
        // Beside its icon: names pushed to the right edge hide how deep a row lies.
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return running ? QVariant(QColor(Qt::white)) : QVariant();
    case Qt::BackgroundRole:
        return running ? QVariant(QColor(Qt::darkGray).darker(150)) : QVariant();
    case Qt::SizeHintRole:
        // Only the height counts: each row is 24 pixels tall.
        return QSize(0, kRowHeight);
    default:
        return {};
    }
}
