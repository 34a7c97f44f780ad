#pragma once
// What the list window tests share: the package's descriptions and strings, the list
// windows' classes, the texts a row shows, and grabs for a person to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

#include "framework/LWindow.h"
#include "lists/UListWindows.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "tests/support/WindowTestSupport.h"
#include "toolkit/CStr255.h"
#include "ui/COutlineItem.h"

namespace liststest {

using namespace windowtest;

inline std::string Text(ConstStr255Param text)
{
    return UTF8FromMacRoman(Str255View(text));
}

inline void PString(const std::string& text, Str255 out)
{
    out[0] = UInt8(text.size());
    std::copy(text.begin(), text.end(), out + 1);
}

inline SOutlineDrawContentsExtra* ContentsOf(LOutlineItem* row, UInt32 col, SOutlineDrawContentsExtra& record)
{
    static_cast<COutlineItem*>(row)->GetDrawContentsExtra({1, col}, record);
    return &record;
}

inline std::string CellText(LOutlineItem* row, UInt32 col)
{
    SOutlineDrawContentsExtra record;
    return Text(ContentsOf(row, col, record)->contents.outTextString);
}

inline std::string PaneText(LWindow* window, PaneIDT id)
{
    Str255 text = {0};
    if (LPane* pane = window->FindPaneByID(id))
        pane->GetDescriptor(text);
    return Text(text);
}

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetResourceFolderForTesting(PackageResources().string());
        UListWindows::RegisterClasses();
        // Numbers as "1,234.5", whatever the machine's settings.
        CStr255::sNumberFormat = 1;
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetResourceFolderForTesting("");
        CStr255::sNumberFormat = 0;
    }

    static void SettleLayouts()
    {
        for (int pass = 0; pass < 12; ++pass)
            QCoreApplication::processEvents();
    }

    StResourceFolder mDescriptions{PackageResources()};
};

} // namespace liststest
