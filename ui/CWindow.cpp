/*
 * Adds to the framework dialog box the helpers that the application's windows share. These cover
 * standard dialogs read from a resource, with ^0 to ^3 placeholders filled, and window placement
 * on the screen or next to another window. They also cover stepwise resizing, and getters and
 * setters on panes found by ID; when no pane has that ID, these do nothing or give an empty
 * string, zero or false. Tool tips come from a list registered in code or from the panes' help
 * texts, and the tip window is removed on a click, on suspend, on deactivate and on destruction.
 */
#include "ui/CWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "filesystem/UFile.h"
#include "framework/LEditText.h"
#include "framework/LPopupButton.h"
#include "framework/StDialogHandler.h"
#include "framework/UDesktop.h"
#include "framework/UException.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "ui/CToolTips.h"
#include "ui/UDrawingWindows.h"

namespace {

using Parameters = std::array<ConstStr255Param, 4>;

// Every placeholder of the text is found before any is filled, so a parameter that
// itself holds "^1" (a file name may) is never taken for the placeholder.
void FillPlaceholders(StringPtr text, const Parameters& parameters)
{
    // at[d] is the index of the first "^d" in the text, or 0 when there is none or its parameter
    // is null. Later occurrences of the same digit stay as they are.
    std::array<int, 4> at{0, 0, 0, 0};
    // The scan stops before the last byte, so text[i + 1] stays inside the string and a final '^'
    // is never a placeholder.
    for (int i = 1; i < text[0]; ++i) {
        const int digit = text[i + 1] - '0';
        if (text[i] == '^' && digit >= 0 && digit <= 3 && parameters[digit] != nullptr && at[digit] == 0)
            at[digit] = i;
    }
    Str255 filled = {0};
    for (int i = 1; i <= text[0]; ++i) {
        // Entries of 0 never match, since i starts at 1. For "Hi ^1" (length 5) with parameter 1
        // "Bob", at[1] is 4: bytes 1 to 3 are copied, "Bob" is appended at 4, and byte 5, the
        // digit, is skipped, which gives "Hi Bob".
        const auto placeholder = std::find(at.begin(), at.end(), i);
        if (placeholder == at.end()) {
            CStr255::AddCharToPString(filled, char(text[i]));
            continue;
        }
        CStr255::ConcatPStrings(filled, parameters[std::size_t(placeholder - at.begin())]);
        ++i;
    }
    CStr255::CopyPString(filled, text);
}

// One entry of mToolTips: a pane ID, and the string list and index that GetIndString reads the tip
// from.
struct ToolTipRecord {
    SInt32 paneID;
    SInt16 strListID;
    SInt16 index;
};
// A 32-bit ID and two 16-bit fields with no padding.
static_assert(sizeof(ToolTipRecord) == 8);

SInt16 Height(const Rect& r)
{
    return SInt16(r.bottom - r.top);
}

SInt16 Width(const Rect& r)
{
    return SInt16(r.right - r.left);
}

} // namespace

CWindow::CWindow(QWidget* widget) : LDialogBox(widget) {}

CWindow::~CWindow()
{
    CToolTips::DeleteToolTipsWindow(this);
}

Boolean CWindow::CheckIfWindowExists(LWindow* window)
{
    const auto& windows = UDesktop::GetWindowList();
    // The pointer is only compared against the desktop's window list, never dereferenced, so a
    // pointer to a closed window gives false.
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

Boolean CWindow::DoStandardDialog(ResIDT resID, LCommander* superCommander, ConstStr255Param p0,
                                  ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3)
{
    // The caller's commander becomes the dialog's commander, and the dialog is placed over no
    // window.
    return RunStandardDialog(resID, superCommander, nullptr, {p0, p1, p2, p3});
}

Boolean CWindow::DoStandardDialogOver(CWindow* window, ResIDT resID, ConstStr255Param p0, ConstStr255Param p1,
                                      ConstStr255Param p2, ConstStr255Param p3)
{
    // The application is made the front process before the dialog appears over the window, which
    // also becomes its commander.
    UFile::SetMeFrontProcess();
    return RunStandardDialog(resID, window, window, {p0, p1, p2, p3});
}

void CWindow::PlaceOver(LWindow* window)
{
    Rect over, bounds;
    window->GetGlobalBounds(over);
    GetGlobalBounds(bounds);
    const SInt16 width = Width(bounds);
    // The window goes 5 pixels below the other window's top, centred on it. For a 400-wide window
    // over a 600-wide one at left 100, the left becomes 100 + (600 - 400) / 2 = 200.
    DoSetPosition({SInt16(over.top + 5), SInt16(over.left + (Width(over) - width) / 2)});
}

Boolean CWindow::RunStandardDialog(ResIDT resID, LCommander* superCommander, LWindow* placeOver,
                                   const std::array<ConstStr255Param, 4>& parameters)
{
    std::unique_ptr<StDialogHandler> handler;
    try {
        handler = std::make_unique<StDialogHandler>(resID, superCommander);
    } catch (const LException& exception) {
        // A nil-pointer error counts as a cancelled dialog (false); any other exception goes on to
        // the caller.
        if (exception.GetErrorCode() != err_NilPointer)
            throw;
        return false;
    }
    auto* dialog = dynamic_cast<CWindow*>(handler->GetDialog());
    // Only a CWindow dialog can have its placeholders filled; any other kind returns false without
    // being run.
    if (dialog == nullptr)
        return false;
    // Every subpane's text goes through the placeholders and is set back, but SetItemString
    // changes only the panes whose text differs.
    for (const auto& pane : dialog->GetSubPanes()) {
        Str255 text;
        dialog->GetItemString(pane->GetPaneID(), text);
        FillPlaceholders(text, parameters);
        dialog->SetItemString(pane->GetPaneID(), text);
    }
    dialog->AdjustToContent();
    // Placement comes after AdjustToContent, so it measures the bounds as they are then.
    if (placeOver != nullptr)
        dialog->PlaceOver(placeOver);
    dialog->Select();
    MessageT message;
    // Any message other than OK or Cancel keeps the loop going; only OK returns true.
    do
        message = handler->DoDialog();
    while (message != msg_OK && message != msg_Cancel);
    return message == msg_OK;
}

void CWindow::SetDescriptor(ConstStr255Param title)
{
    Str255 current;
    GetDescriptor(current);
    // The title is set only when it differs from the current one.
    if (!CStr255::EqualPStrings(current, title))
        LDialogBox::SetDescriptor(title);
}

void CWindow::PlaceWindowNextTo(LWindow* other)
{
    Rect screen, bounds;
    UDrawingWindows::GetScreenSize(&screen, true);
    GetGlobalBounds(bounds);
    if (other != nullptr) {
        Rect otherBounds;
        other->GetGlobalBounds(otherBounds);
        const Point target = {SInt16(otherBounds.top + 16), SInt16(otherBounds.left + 8)};
        // The target is 16 pixels down and 8 right of the other window. If the window would then
        // cross the screen's bottom or right edge, or there is no other window, it goes 16 pixels
        // below the screen's top, at its left edge.
        if (target.v + Height(bounds) <= screen.bottom && target.h + Width(bounds) <= screen.right) {
            DoSetPosition(target);
            return;
        }
    }
    DoSetPosition({SInt16(screen.top + 16), screen.left});
}

Boolean CWindow::PlaceNextToPreviousWindow(PaneIDT paneID)
{
    // Takes the first window in the desktop list other than this one, with the given pane ID
    // unless that ID is 0. When there is none, the window stays where it is and the result is
    // false.
    for (LWindow* window : UDesktop::GetWindowList()) {
        if (window != this && (paneID == 0 || window->GetPaneID() == paneID)) {
            PlaceWindowNextTo(window);
            return true;
        }
    }
    return false;
}

void CWindow::RestoreWindowPosition(Point where)
{
    Rect screen;
    UDrawingWindows::GetScreenSize(&screen, false);
    // At least 20 pixels of a saved corner stay on the screen: on a screen 0 to 768 high, a top of
    // 900 becomes 748 and one of -50 becomes 0. The max keeps the upper bound at or above the
    // lower one, as std::clamp requires.
    DoSetPosition({std::clamp<SInt16>(where.v, screen.top, std::max<SInt16>(screen.top, SInt16(screen.bottom - 20))),
                   std::clamp<SInt16>(where.h, screen.left, std::max<SInt16>(screen.left, SInt16(screen.right - 20)))});
}

void CWindow::MoveWindow(SInt16 h, SInt16 v, Boolean keepOnScreen)
{
    if (keepOnScreen) {
        Rect screen, bounds;
        UDrawingWindows::GetScreenSize(&screen, false);
        GetGlobalBounds(bounds);
        // When the window is wider than the screen, the max applied last puts its left edge on the
        // screen's left edge.
        h = std::max<SInt16>(std::min<SInt16>(h, SInt16(screen.right - Width(bounds))), screen.left);
        // The plain rectangle's bottom lies a menu bar above the screen's: top + bottom is its foot.
        v = std::max<SInt16>(std::min<SInt16>(v, SInt16(screen.top + screen.bottom - Height(bounds))), screen.top);
    }
    DoSetPosition({v, h});
}

void CWindow::PlaceWindow(SInt16 flags, Boolean inner)
{
    Rect screen, r;
    UDrawingWindows::GetScreenSize(&screen, false);
    GetGlobalBounds(r);
    // Each step moves r's top or left, and the next measures r as it then is.
    const auto moveTop = [&r](int top) {
        r.bottom = SInt16(top + Height(r));
        r.top = SInt16(top);
    };
    const auto moveLeft = [&r](int left) {
        r.right = SInt16(left + Width(r));
        r.left = SInt16(left);
    };
    // Top, bottom and vertical centre are applied in that order, and the last flag set wins; left,
    // right and horizontal centre work the same way. Centring a window 200 high on a screen 0 to
    // 768 gives a top of 284.
    if (flags & kPlaceTop)
        moveTop(screen.top + (inner ? 0 : 24));
    if (flags & kPlaceBottom)
        moveTop(screen.bottom - Height(r));
    if (flags & kPlaceCenterVertical)
        moveTop((screen.top + screen.bottom - Height(r)) / 2);
    if (flags & kPlaceLeft)
        moveLeft(screen.left);
    if (flags & kPlaceRight)
        moveLeft(screen.right - Width(r) - (inner ? 0 : 6));
    if (flags & kPlaceCenterHorizontal)
        moveLeft((screen.left + screen.right - Width(r)) / 2);
    DoSetPosition({r.top, r.left});
}

void CWindow::SmoothResizeWindow(SInt16 height, Boolean animate, Boolean clampToScreen)
{
    if (clampToScreen) {
        Rect screen;
        UDrawingWindows::GetScreenSize(&screen, false);
        // The height is held to 15 pixels more than the screen's height.
        height = std::min<SInt16>(height, SInt16(Height(screen) + 15));
    }
    const SInt16 stepSize = UFile::IsMacOS_X_orHigher() ? 17 : 10;
    Rect r;
    GetGlobalBounds(r);
    // An unchanged height does nothing, not even a redraw.
    if (Height(r) == height)
        return;
    if (animate) {
        const auto grow = [this, &r](int delta) {
            r.bottom = SInt16(r.bottom + delta);
            DoSetBounds(r);
            Draw();
        };
        // The window changes by one step at a time, drawing after each, until it is within a step
        // of the target; the final set below lands it exactly. From 100 to 140 with a step of 17,
        // it goes 117, 134, then 140.
        while (Height(r) < height - stepSize)
            grow(stepSize);
        while (Height(r) > height + stepSize)
            grow(-stepSize);
    }
    r.bottom = SInt16(r.top + height);
    DoSetBounds(r);
}

void CWindow::SetItemString(PaneIDT paneID, ConstStr255Param text)
{
    LPane* pane = FindPaneByID(paneID);
    if (pane == nullptr)
        return;
    // A null text sets the empty string, and a text equal to the current one leaves the pane
    // untouched.
    const Str255 empty = {0};
    Str255 current;
    pane->GetDescriptor(current);
    if (!CStr255::EqualPStrings(current, text != nullptr ? text : empty))
        pane->SetDescriptor(text != nullptr ? text : empty);
}

void CWindow::SetItemString(PaneIDT paneID, ResIDT strListID, SInt16 index)
{
    Str255 text;
    GetIndString(text, strListID, index);
    SetItemString(paneID, text);
}

void CWindow::SetEmptyString(PaneIDT paneID)
{
    SetItemString(paneID, nullptr);
}

void CWindow::GetItemString(PaneIDT paneID, Str255 outText, SInt16 maxLength)
{
    // outText is empty when no pane has the ID. A positive maxLength truncates by lowering the
    // length byte; 0 or less keeps the whole text.
    outText[0] = 0;
    if (LPane* pane = FindPaneByID(paneID))
        pane->GetDescriptor(outText);
    if (maxLength > 0 && outText[0] > maxLength)
        outText[0] = UInt8(maxLength);
}

void CWindow::SetItemLong(PaneIDT paneID, long value, long flags)
{
    Str255 text;
    CStr255::ConvLongToString(value, text, flags);
    SetItemString(paneID, text);
}

SInt32 CWindow::GetItemLong(PaneIDT paneID)
{
    Str255 text;
    GetItemString(paneID, text);
    // The text is read as a decimal number and clamped to SInt32: "5000000000" gives 2147483647,
    // and text without a leading number gives 0.
    const long long value = std::strtoll(std::string(Str255View(text)).c_str(), nullptr, 10);
    return SInt32(std::clamp<long long>(value, std::numeric_limits<SInt32>::min(), std::numeric_limits<SInt32>::max()));
}

void CWindow::ReplaceInItemString(PaneIDT paneID, ConstStr255Param pattern, ConstStr255Param replacement)
{
    Str255 text;
    GetItemString(paneID, text);
    // Empty texts are skipped, and the pane is set only when ReplaceInPString returns non-zero.
    if (text[0] != 0 && CStr255::ReplaceInPString(pattern, replacement, text) != 0)
        SetItemString(paneID, text);
}

void CWindow::ReplaceInDialog(ConstStr255Param pattern, ConstStr255Param replacement)
{
    for (const auto& pane : GetSubPanes())
        ReplaceInItemString(pane->GetPaneID(), pattern, replacement);
}

void CWindow::SetItemValue(PaneIDT paneID, SInt32 value)
{
    if (LPane* pane = FindPaneByID(paneID))
        pane->SetValue(value);
}

SInt32 CWindow::GetItemState(PaneIDT paneID)
{
    LPane* pane = FindPaneByID(paneID);
    return pane != nullptr ? pane->GetValue() : 0;
}

SInt32 CWindow::GetRadioGroup(PaneIDT firstPaneID, SInt32 count)
{
    for (SInt32 i = 0; i < count; ++i) {
        // The radio buttons are consecutive pane IDs from firstPaneID, and the result is the
        // offset of the first one that is on. A missing ID ends the search, and no button on gives
        // 0, the same as the first.
        LPane* pane = FindPaneByID(firstPaneID + i);
        if (pane == nullptr)
            break;
        if (pane->GetValue() != 0)
            return i;
    }
    return 0;
}

SInt16 CWindow::GetPopupmenuSelection(PaneIDT paneID, Str255 outText)
{
    auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(paneID));
    const SInt16 item = popup != nullptr ? popup->GetCurrentMenuItem() : 0;
    // Item 0 means there is no popup under that ID or no current item, and outText is then left
    // unchanged; a null outText only skips the text.
    if (item != 0 && outText != nullptr)
        popup->GetMenuItemText(item, outText);
    return item;
}

void CWindow::SetPopupmenuSelection(PaneIDT paneID, SInt16 item)
{
    if (auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID(paneID))) {
        popup->SetCurrentMenuItem(item);
        popup->Refresh();
    }
}

void CWindow::SetItemVisible(PaneIDT paneID, Boolean visible)
{
    if (LPane* pane = FindPaneByID(paneID))
        visible ? pane->Show() : pane->Hide();
}

void CWindow::SetItemEnable(PaneIDT paneID, Boolean enabled)
{
    if (LPane* pane = FindPaneByID(paneID))
        enabled ? pane->Enable() : pane->Disable();
}

void CWindow::RefreshItem(PaneIDT paneID)
{
    if (LPane* pane = FindPaneByID(paneID))
        pane->Refresh();
}

void CWindow::SelectAll(PaneIDT paneID)
{
    if (auto* field = dynamic_cast<LEditText*>(FindPaneByID(paneID)))
        field->SelectAll();
}

Boolean CWindow::AddListenerToItem(PaneIDT paneID, LListener* listener)
{
    auto* broadcaster = dynamic_cast<LBroadcaster*>(FindPaneByID(paneID));
    if (broadcaster == nullptr)
        return false;
    // A null listener makes the window itself the listener. The result is false when the pane is
    // missing or is not a broadcaster.
    broadcaster->AddListener(listener != nullptr ? listener : this);
    return true;
}

void CWindow::SetToolTipsForItem(PaneIDT paneID, SInt32 strListID, SInt32 index)
{
    // This flag makes AdjustContentMouse look for tips even when no pane has help text.
    mHasToolTips = true;
    if (!mToolTips)
        mToolTips = std::make_unique<CListStructs>(nullptr, CListStructs::kFixedSize, long(sizeof(ToolTipRecord)));
    // The string list ID and the index are narrowed to SInt16 to fit the record.
    const ToolTipRecord record = {paneID, SInt16(strListID), SInt16(index)};
    for (long i = 1; i <= mToolTips->GetCount(); ++i) {
        ToolTipRecord stored;
        mToolTips->GetNthStruct(i, &stored, sizeof(stored));
        // Registering a pane again replaces its record, so each pane keeps one entry.
        if (stored.paneID == paneID) {
            mToolTips->SetNthStruct(i, &record, sizeof(record));
            return;
        }
    }
    mToolTips->AddStructToList(&record, sizeof(record));
}

PaneIDT CWindow::GetToolTipsForItem(Point, PaneIDT paneID, Str255 outText)
{
    outText[0] = 0;
    for (long i = 1; mToolTips && i <= mToolTips->GetCount(); ++i) {
        ToolTipRecord stored;
        mToolTips->GetNthStruct(i, &stored, sizeof(stored));
        if (stored.paneID == paneID) {
            GetIndString(outText, stored.strListID, stored.index);
            return paneID;
        }
    }
    // A tip registered in code wins over the one of the description.
    if (LPane* pane = FindPaneByID(paneID))
        pane->GetHelpText(outText);
    // The pane ID comes back even when no text is found, so GetToolTipsItemInWindow also tests the
    // text's length.
    return paneID;
}

PaneIDT CWindow::GetToolTipsItemInWindow(Point where, Str255 outText)
{
    PaneIDT found = 0;
    outText[0] = 0;
    const LView* view = this;
    // Descends through the nested views under the point, and the deepest pane with an ID and a
    // non-empty tip wins, so an inner pane's tip overrides the tip of the view holding it. The
    // descent ends when no subpane is hit or the hit pane is not a view.
    while (view != nullptr) {
        LPane* pane = view->FindSubPaneHitBy(where);
        if (pane == nullptr)
            break;
        Str255 text;
        if (pane->GetPaneID() != 0 && GetToolTipsForItem(where, pane->GetPaneID(), text) != 0 && text[0] != 0) {
            found = pane->GetPaneID();
            CStr255::CopyPString(text, outText);
        }
        view = dynamic_cast<const LView*>(pane);
    }
    return found;
}

void CWindow::AdjustContentMouse(Point where, const EventRecord& event)
{
    LDialogBox::AdjustContentMouse(where, event);
    // The base mouse handling always runs first. Tips are looked up only when they are switched on
    // and the window has registered tips or help texts.
    if ((!mHasToolTips && !HasHelpTexts()) || !CToolTips::IsActivated())
        return;
    Str255 text;
    const PaneIDT paneID = GetToolTipsItemInWindow(where, text);
    CToolTips::DoToolTips(where, event, paneID, text, this);
}

void CWindow::ClickInContent(const EventRecord& event)
{
    // A click, like a suspend or a deactivate, removes the tip window before the base handling
    // runs.
    CToolTips::DeleteToolTipsWindow(this);
    LDialogBox::ClickInContent(event);
}

void CWindow::Suspend()
{
    CToolTips::DeleteToolTipsWindow(this);
    LDialogBox::Suspend();
}

void CWindow::Deactivate()
{
    CToolTips::DeleteToolTipsWindow(this);
    LDialogBox::Deactivate();
}
