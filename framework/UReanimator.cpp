/*
 * Builds a tree of panes from a Qt Designer description named after a resource ID, read from a
 * resource folder that defaults to "Resources" two levels above the running executable. MakePane
 * chooses each pane's class: a registered class when the widget carries a nonzero "classID"
 * property, otherwise a framework class picked by the widget's kind. AddSubPanes walks the widget
 * tree in description order and attaches the panes to their views. ReadObjects also connects menu
 * commands and records, per resource ID, the pane IDs of every broadcaster in the tree.
 * LinkListenerToControls relies on that record, so it does nothing for a resource ID that
 * ReadObjects has not read yet.
 */
#include "framework/UReanimator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QUiLoader>

#include <map>
#include <vector>

#include "framework/Icons.h"
#include "framework/LCaption.h"
#include "framework/LDialogBox.h"
#include "framework/LEditText.h"
#include "framework/LMultiPanelView.h"
#include "framework/LPicture.h"
#include "framework/LPopupButton.h"
#include "framework/LProgressBar.h"
#include "framework/LStaticText.h"
#include "framework/LStdButton.h"
#include "framework/LTextEditView.h"
#include "framework/URegistrar.h"
#include "framework/UException.h"
#include "framework/UMenus.h"

namespace {

std::filesystem::path DefaultResourceFolder()
{
    std::error_code error;
    // On failure the error code is set and the path is empty, so the result falls back to the
    // relative path "Resources"; for "/opt/App/bin/app" it is "/opt/App/Resources".
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return program.parent_path().parent_path() / "Resources";
}

std::filesystem::path& ResourceFolder()
{
    // Initialised on first use; SetResourceFolder assigns over it, so the folder only needs to be
    // set before the next description is read.
    static std::filesystem::path folder = DefaultResourceFolder();
    return folder;
}

std::map<ResIDT, std::vector<PaneIDT>>& ControlLists()
{
    // One broadcaster list per resource ID; reading the same ID again replaces its list.
    static std::map<ResIDT, std::vector<PaneIDT>> lists;
    return lists;
}

QWidget* LoadDescription(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // QUiLoader loads every Designer plugin it finds at construction; we use none.
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    // The library paths are emptied only while the loader is constructed and restored right after,
    // so the rest of the application keeps its plugin paths.
    QCoreApplication::setLibraryPaths({});
    QUiLoader loader;
    QCoreApplication::setLibraryPaths(libraryPaths);
    QWidget* widget = loader.load(&file);
    if (widget == nullptr) {
        qWarning("cannot read the description %s: %s", path.c_str(), qPrintable(loader.errorString()));
        return nullptr;
    }
    // The windows' own tool tips show the description's tips, as the preferences
    // allow; Qt's would show them whatever the preferences say.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    // The root is added too, so a tip on the top-level widget also moves to "helpText".
    widgets.prepend(widget);
    for (QWidget* each : widgets) {
        if (!each->toolTip().isEmpty()) {
            each->setProperty("helpText", each->toolTip());
            each->setToolTip(QString());
        }
    }
    return widget;
}

std::unique_ptr<LPane> MakeFrameworkPane(QWidget* widget, bool isRoot)
{
    // The first matching kind wins, so order matters: a widget with a "pictureID" property becomes
    // a picture even when it is a QLabel.
    if (auto* comboBox = qobject_cast<QComboBox*>(widget))
        return std::make_unique<LPopupButton>(comboBox);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return std::make_unique<LStdButton>(button);
    if (auto* bar = qobject_cast<QProgressBar*>(widget))
        return std::make_unique<LProgressBar>(bar);
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return std::make_unique<LEditText>(field);
    if (widget->property("pictureID").isValid())
        return std::make_unique<LPicture>(widget);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return std::make_unique<LStaticText>(label);
    if (qobject_cast<QPlainTextEdit*>(widget) != nullptr || qobject_cast<QTextEdit*>(widget) != nullptr)
        return std::make_unique<LTextEditView>(widget);
    if (auto* stack = qobject_cast<QStackedWidget*>(widget))
        return std::make_unique<LMultiPanelView>(stack);
    // Only the top-level widget can become a window or dialog box; an unrecognised widget anywhere
    // else becomes a plain view.
    if (isRoot)
        return qobject_cast<QDialog*>(widget) ? std::make_unique<LDialogBox>(widget) : std::make_unique<LWindow>(widget);
    return std::make_unique<LView>(widget);
}

void RegisterFrameworkClasses()
{
    // The lambda runs once, through the static's initialisation; later calls only read the flag.
    static const bool registered = [] {
        URegistrar::RegisterClass<LCaption, QLabel>(MakeOSType("capt"));
        return true;
    }();
    (void)registered;
}

std::unique_ptr<LPane> MakePane(QWidget* widget, bool isRoot)
{
    const ClassIDT classID = ClassIDT(LPane::GetNumberProperty(widget, "classID"));
    // A classID of 0 falls back to choosing the framework class by widget kind.
    if (classID == 0)
        return MakeFrameworkPane(widget, isRoot);
    std::unique_ptr<LPane> pane = URegistrar::CreateObject(classID, widget);
    if (pane == nullptr) {
        // A null result raises an exception instead of leaving a gap in the pane tree.
        qWarning("the class of %s is not registered, or not for this kind of widget", qPrintable(widget->objectName()));
        throw LException(err_NilPointer);
    }
    return pane;
}

bool IsPassedThrough(const QWidget& widget)
{
    // Unnamed widgets and Qt's internal "qt_" widgets get no pane; their children are attached to
    // the enclosing view instead.
    return widget.objectName().isEmpty() || widget.objectName().startsWith(QLatin1String("qt_"));
}

void AddSubPanes(LView& view, QWidget* parent)
{
    // The children of a widget are in the order of the description.
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr)
            continue;
        if (IsPassedThrough(*widget)) {
            AddSubPanes(view, widget);
            continue;
        }
        // Menus are commands (UMenus), not panes.
        if (qobject_cast<QMenuBar*>(widget) != nullptr || qobject_cast<QMenu*>(widget) != nullptr)
            continue;
        std::unique_ptr<LPane> pane = MakePane(widget, false);
        // Only a pane that is a view has its widget's children walked; the children of any other
        // pane are not turned into panes.
        if (auto* subView = dynamic_cast<LView*>(pane.get()))
            AddSubPanes(*subView, widget);
        view.AddSubPane(std::move(pane));
    }
}

void CollectControls(const LPane& pane, std::vector<PaneIDT>& controls)
{
    // Broadcasters with pane ID 0 cannot be found by ID later, so they are left out; the tree is
    // walked depth-first.
    if (dynamic_cast<const LBroadcaster*>(&pane) != nullptr && pane.GetPaneID() != 0)
        controls.push_back(pane.GetPaneID());
    if (auto* view = dynamic_cast<const LView*>(&pane)) {
        for (const auto& sub : view->GetSubPanes())
            CollectControls(*sub, controls);
    }
}

} // namespace

void UReanimator::SetResourceFolder(const std::filesystem::path& folder)
{
    ResourceFolder() = folder;
}

std::filesystem::path UReanimator::GetResourceFolder()
{
    return ResourceFolder();
}

std::unique_ptr<LPane> UReanimator::ReadObjects(ResIDT resID, QWidget* parent)
{
    RegisterFrameworkClasses();
    // The descriptions' icons are named after the theme's.
    UseInstalledIconTheme();
    // Resource 128, for instance, is read from "<folder>/128.ui".
    QWidget* widget = LoadDescription(ResourceFolder() / (std::to_string(resID) + ".ui"));
    if (widget == nullptr)
        throw LException(err_NilPointer);
    // Loaded on its own, so that it keeps the size its description gives it.
    if (parent != nullptr)
        widget->setParent(parent);
    // Until a window pane owns it, or for good when it has a parent.
    std::unique_ptr<QWidget> ownedWidget(parent == nullptr ? widget : nullptr);
    std::unique_ptr<LPane> root;
    try {
        root = MakePane(widget, parent == nullptr);
        // Without a parent the root must be a window; anything else cannot own the widget, so the
        // reading fails.
        if (parent == nullptr && dynamic_cast<LWindow*>(root.get()) == nullptr)
            throw LException(err_NilPointer);
        if (parent == nullptr)
            ownedWidget.release();
        // A root without its own pane ID takes the resource ID, e.g. 128.
        if (root->GetPaneID() == 0)
            root->SetPaneID(resID);
        if (auto* view = dynamic_cast<LView*>(root.get()))
            AddSubPanes(*view, widget);
        // Commands are connected only after every pane exists.
        UMenus::ConnectCommands(widget);
        // A menu bar in a laid-out window that is no main window takes the layout's
        // menu bar place, above the content.
        auto* menuBar = widget->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (menuBar != nullptr && widget->layout() != nullptr)
            widget->layout()->setMenuBar(menuBar);
    } catch (...) {
        // The widget is deleted explicitly because its parent would otherwise keep it; with no
        // parent, the unique pointer or the root pane frees it.
        if (parent != nullptr)
            delete widget;
        throw;
    }
    std::vector<PaneIDT> controls;
    CollectControls(*root, controls);
    // Recorded only after the whole tree is built, so a failed reading leaves any earlier list for
    // this ID in place.
    ControlLists()[resID] = std::move(controls);
    return root;
}

void UReanimator::LinkListenerToControls(LListener* listener, LView* container, ResIDT resID)
{
    const auto found = ControlLists().find(resID);
    // An unknown resource ID or a null container links nothing.
    if (found == ControlLists().end() || container == nullptr)
        return;
    for (PaneIDT paneID : found->second) {
        // IDs no longer found, or whose pane is not a broadcaster, are skipped.
        if (auto* broadcaster = dynamic_cast<LBroadcaster*>(container->FindPaneByID(paneID)))
            broadcaster->AddListener(listener);
    }
}
