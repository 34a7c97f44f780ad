/*
 * Maps the menu's numbering from 1 onto the combo box's indexes from 0. Each item operation first
 * checks the number against the item count, and for a number out of range does nothing or answers
 * empty or false. A change of the current index, by the user or by SetValue, broadcasts the value
 * through the tracked connection. Enabling items works only when the combo box's model is a
 * QStandardItemModel; with another model the change is skipped and every item reads as enabled.
 */
#include "framework/LPopupButton.h"

#include <QIcon>
#include <QStandardItemModel>

#include "framework/Icons.h"
#include "framework/UPascalText.h"

LPopupButton::LPopupButton(QComboBox* comboBox) : LControl(comboBox)
{
    // The connection is tracked so that it is cut when the pane goes, since the lambda captures
    // the pane.
    TrackConnection(QObject::connect(comboBox, &QComboBox::currentIndexChanged, [this] { BroadcastValueMessage(); }));
}

SInt32 LPopupButton::GetValue() const
{
    // An empty combo box has index -1, which becomes the value 0.
    return ComboBox() != nullptr ? ComboBox()->currentIndex() + 1 : 0;
}

void LPopupButton::SetValue(SInt32 item)
{
    // 0 is rejected as well, so SetValue(0) leaves the current item as it is.
    if (item >= 1 && item <= GetMaxValue())
        ComboBox()->setCurrentIndex(item - 1);
}

SInt32 LPopupButton::GetMaxValue() const
{
    return ComboBox() != nullptr ? ComboBox()->count() : 0;
}

void LPopupButton::AppendMenu(ConstStr255Param itemText)
{
    if (ComboBox() != nullptr)
        ComboBox()->addItem(UPascalText::ToQString(itemText));
}

void LPopupButton::DeleteAllMenuItems()
{
    if (ComboBox() != nullptr)
        ComboBox()->clear();
}

void LPopupButton::GetMenuItemText(SInt16 item, Str255 outText) const
{
    const bool exists = item >= 1 && item <= GetMaxValue();
    // A number out of range gives empty text, so with no current item (value 0) GetDescriptor
    // answers empty.
    UPascalText::FromQString(exists ? ComboBox()->itemText(item - 1) : QString(), outText);
}

void LPopupButton::SetMenuItemText(SInt16 item, ConstStr255Param itemText)
{
    if (item >= 1 && item <= GetMaxValue())
        ComboBox()->setItemText(item - 1, UPascalText::ToQString(itemText));
}

void LPopupButton::SetMenuItemIcon(SInt16 item, IconRef icon)
{
    if (item >= 1 && item <= GetMaxValue())
        ComboBox()->setItemIcon(item - 1, icon != nullptr ? IconOf(icon) : QIcon());
}

void LPopupButton::EnableItem(SInt16 item)
{
    SetItemEnabled(item, true);
}

void LPopupButton::DisableItem(SInt16 item)
{
    SetItemEnabled(item, false);
}

Boolean LPopupButton::IsItemEnabled(SInt16 item) const
{
    if (item < 1 || item > GetMaxValue())
        return false;
    auto* model = qobject_cast<QStandardItemModel*>(ComboBox()->model());
    // Without a standard item model there is no per-item state to read.
    return model == nullptr || model->item(item - 1)->isEnabled();
}

void LPopupButton::GetDescriptor(Str255 outDescriptor) const
{
    GetMenuItemText(SInt16(GetValue()), outDescriptor);
}

void LPopupButton::SetItemEnabled(SInt16 item, bool enabled)
{
    if (item < 1 || item > GetMaxValue())
        return;
    if (auto* model = qobject_cast<QStandardItemModel*>(ComboBox()->model()))
        model->item(item - 1)->setEnabled(enabled);
}
