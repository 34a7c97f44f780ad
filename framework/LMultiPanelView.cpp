/*
 * Runs a QStackedWidget as a view of panels numbered from 1. When the stack has a "panels"
 * property listing resource IDs, its designed pages are discarded and each panel is built from its
 * ID on first demand by CreatePanel. mBuiltPanels then records which are built and mPanelSizes
 * their described sizes. Without that property, the stack's own pages are the panels, found among
 * the view's subpanes. SwitchToPanel builds the panel if needed, lets only it count in the stack's
 * size, and shows it.
 */
#include "framework/LMultiPanelView.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSizePolicy>
#include <QVariant>

#include "framework/UException.h"
#include "framework/UReanimator.h"

LMultiPanelView::LMultiPanelView(QStackedWidget* stack) : LView(stack)
{
    const QString panels = stack->property("panels").toString();
    if (panels.isEmpty())
        return;
    // The IDs are split on whitespace and commas, so "128, 129 130" gives three panels; a token
    // that is not a number becomes 0, which CreatePanel treats as a panel it cannot build.
    for (const QString& id : panels.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts))
        mPanelIDs.push_back(ResIDT(id.toInt()));
    mBuiltPanels.assign(mPanelIDs.size(), nullptr);
    mPanelSizes.assign(mPanelIDs.size(), SDimension16{0, 0});
    // The described pages are deleted so that the stack holds only panels built from the IDs.
    while (stack->count() > 0) {
        QWidget* page = stack->widget(0);
        stack->removeWidget(page);
        delete page;
    }
}

SInt16 LMultiPanelView::GetPanelCount() const
{
    if (!mPanelIDs.empty())
        return SInt16(mPanelIDs.size());
    return Stack() ? SInt16(Stack()->count()) : 0;
}

SInt16 LMultiPanelView::GetCurrentIndex() const
{
    QStackedWidget* stack = Stack();
    if (stack == nullptr || stack->currentWidget() == nullptr)
        return 0;
    if (mPanelIDs.empty())
        return SInt16(stack->currentIndex() + 1);
    // Built panels join the stack in the order they are asked for, so a stack index is not a panel
    // number; the current page is matched against each built panel instead.
    for (std::size_t i = 0; i < mBuiltPanels.size(); ++i) {
        if (mBuiltPanels[i] != nullptr && mBuiltPanels[i]->GetWidget() == stack->currentWidget())
            return SInt16(i + 1);
    }
    return 0;
}

LView* LMultiPanelView::GetPanel(SInt16 index) const
{
    if (index < 1 || index > GetPanelCount())
        return nullptr;
    if (!mPanelIDs.empty())
        return mBuiltPanels[index - 1];
    QWidget* page = Stack()->widget(index - 1);
    for (const auto& pane : GetSubPanes()) {
        if (pane->GetWidget() == page)
            return dynamic_cast<LView*>(pane.get());
    }
    return nullptr;
}

ResIDT LMultiPanelView::GetPanelResID(SInt16 index) const
{
    return index >= 1 && std::size_t(index) <= mPanelIDs.size() ? mPanelIDs[index - 1] : 0;
}

SDimension16 LMultiPanelView::GetPanelSize(SInt16 index) const
{
    if (!mPanelIDs.empty()) {
        if (index < 1 || std::size_t(index) > mPanelSizes.size() || mBuiltPanels[index - 1] == nullptr)
            return {0, 0};
        // A laid-out panel whose texts need more room than its description gave it.
        QWidget* panel = mBuiltPanels[index - 1]->GetWidget();
        const QSize least = panel->minimumSizeHint();
        int height = least.height();
        // Wrapped texts need the height they take at the view's width.
        if (panel->hasHeightForWidth())
            height = std::max(height, panel->heightForWidth(std::max(Stack()->width(), least.width())));
        const SDimension16 size = mPanelSizes[index - 1];
        return {std::max(size.width, SInt16(least.width())), std::max(size.height, SInt16(height))};
    }
    SDimension16 size = {0, 0};
    if (LView* panel = GetPanel(index))
        panel->GetFrameSize(size);
    return size;
}

LView* LMultiPanelView::CreatePanel(SInt16 index)
{
    // With no ID list, GetPanelResID is 0 for every index, so this only returns the stack page's
    // view, or null.
    if (LView* panel = GetPanel(index); panel != nullptr || GetPanelResID(index) == 0)
        return panel;
    std::unique_ptr<LPane> root = UReanimator::ReadObjects(GetPanelResID(index), Stack());
    auto* panel = dynamic_cast<LView*>(root.get());
    if (panel == nullptr)
        throw LException(err_NilPointer);
    // The frame size from the description is kept before Qt lays the panel out, as the floor
    // GetPanelSize starts from.
    panel->GetFrameSize(mPanelSizes[index - 1]);
    Stack()->addWidget(panel->GetWidget());
    mBuiltPanels[index - 1] = panel;
    AddSubPane(std::move(root));
    panel->FinishCreate();
    return panel;
}

void LMultiPanelView::SwitchToPanel(SInt16 index)
{
    LView* panel = CreatePanel(index);
    if (panel == nullptr)
        return;
    // The hidden panels do not count in the view's size, so a window laid out around
    // it can shrink to the panel shown.
    for (int i = 0; i < Stack()->count(); ++i) {
        QWidget* page = Stack()->widget(i);
        const QSizePolicy::Policy policy = page == panel->GetWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
    }
    Stack()->setCurrentWidget(panel->GetWidget());
}
