#pragma once
// The launcher's outline: the rows of the applications folder, then a folder row of the
// desktop's applications. A folder's rows are listed afresh each time it is expanded
// and forgotten when it is collapsed. Rows are drawn as the launcher shows them: a
// space before the name, slightly spaced letters, white on dark grey while running.

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

#include "launcher/ApplicationsList.h"

class RunningApplications;

class ApplicationsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;

    ApplicationsModel(ApplicationsList list, QString applicationsFolder, QString desktopEntriesFolder,
                      const RunningApplications& running, QObject* parent = nullptr);
    ~ApplicationsModel() override;

    const ApplicationRecord* Record(const QModelIndex& index) const;
    // The path whose processes tell whether the row's application runs; empty for rows
    // that are never brought forward.
    QString RunningPath(const QModelIndex& index) const;
    // Forgets a collapsed folder's rows.
    void Forget(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Node;

    Node* NodeOf(const QModelIndex& index) const;
    std::vector<std::unique_ptr<Node>> Children(Node* parent) const;

    ApplicationsList mList;
    QString mDesktopEntriesFolder;
    const RunningApplications& mRunning;
    std::unique_ptr<Node> mRoot;
};
