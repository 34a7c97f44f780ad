#pragma once
// What the window tests share: one Qt application on the offscreen platform for the
// whole test program (QtTestEnvironment.h), the program's test descriptions
// (tests/<folder>/descriptions), a listener that records messages, and grabs saved for
// a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/LPane.h"
#include "framework/LPeriodical.h"
#include "framework/UReanimator.h"
#include "platform/DateTimeUtils.h"
#include "platform/LListener.h"
#include "platform/LThread.h"
#include "tests/support/QtTestEnvironment.h"
#include "tests/support/TestSupport.h"

namespace windowtest {

inline std::filesystem::path TestDescriptions()
{
    return TEST_DESCRIPTIONS;
}

inline std::filesystem::path PackageResources()
{
    return testsupport::PackagePath() / "Contents/Resources";
}

// Reads descriptions from `folder` for its scope.
class StResourceFolder {
public:
    explicit StResourceFolder(const std::filesystem::path& folder) : mSaved(UReanimator::GetResourceFolder())
    {
        UReanimator::SetResourceFolder(folder);
    }
    ~StResourceFolder() { UReanimator::SetResourceFolder(mSaved); }

private:
    std::filesystem::path mSaved;
};

struct ReceivedMessage {
    MessageT message;
    SInt32 value; // what the parameter pointed to, for the framework's controls
};

class RecordingListener : public LListener {
public:
    void ListenToMessage(MessageT message, void* ioParam) override
    {
        mReceived.push_back({message, ioParam ? *static_cast<SInt32*>(ioParam) : 0});
    }

    std::vector<ReceivedMessage> mReceived;
};

// A grabbed window, saved for a person to look at.
inline void SaveForInspection(const QImage& image, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "varno-framework-grabs";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()));
}

// The part of a grabbed window that the pane's frame covers.
inline QImage PaneInGrab(const QImage& grabbed, const LPane& pane)
{
    Rect frame;
    pane.CalcPortFrameRect(frame);
    const qreal ratio = grabbed.devicePixelRatio();
    return grabbed.copy(QRect(QPoint(frame.left, frame.top) * ratio,
                              QSize(frame.right - frame.left, frame.bottom - frame.top) * ratio));
}

// One idle call of `periodical` (a window), 15 ticks after the last one at `ticks`,
// with the cooperative threads' turn before it.
inline void IdleAfter15Ticks(LPeriodical& periodical, UInt32& ticks)
{
    ticks += 15;
    SetTickCountForTesting(ticks);
    LThread::Yield();
    EventRecord event{};
    event.when = ticks;
    periodical.SpendTime(event);
}

// The dialog of that class that is up, or null.
template <typename Dialog>
Dialog* OpenDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace windowtest
