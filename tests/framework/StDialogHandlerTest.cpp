/*
 * Drives StDialogHandler and StTimedDialogHandler by repeatedly calling DoDialog and feeding in
 * user actions through zero-delay timers, then checks which message ends the dialog. RunToAnswer
 * is the loop every test shares: it stops at msg_OK or msg_Cancel and otherwise gives msg_Nothing
 * when its pass limit runs out. The ThreadedDialogTest fixture runs a dialog inside an LThread
 * while the main thread pumps UEventLoop with an LYieldAttachment added in SetUp. With that set-up
 * it checks that the dialog neither holds up other threads nor keeps the loop spinning. The
 * threads read and write the fixture's fields directly, and mHandler is only non-null while the
 * dialog thread is inside its handler.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <functional>

#include "framework/LDialogBox.h"
#include "framework/LStdButton.h"
#include "framework/LYieldAttachment.h"
#include "framework/StDialogHandler.h"
#include "framework/StTimedDialogHandler.h"
#include "framework/UEventLoop.h"
#include "platform/LThread.h"
#include "tests/support/TestThread.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace frameworktest;
using Clock = std::chrono::steady_clock;

using FunctionThread = testsupport::TestThread;

// Runs the dialog until it answers 900 or 901, at most `passes` passes; 0 when it did not.
MessageT RunToAnswer(StDialogHandler& handler, int passes = 200)
{
    for (int pass = 0; pass < passes; ++pass) {
        const MessageT message = handler.DoDialog();
        if (message == msg_OK || message == msg_Cancel)
            return message;
    }
    return msg_Nothing;
}

void SendKey(QWidget* widget, Qt::Key key)
{
    // Only Escape is sent with the escape character as its text; every other key, here Return, is
    // sent with a carriage return.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &press);
}

TEST(StDialogHandler, EndsOnTheMessageOfTheButtonTheUserChose)
{
    StResourceFolder descriptions(TestDescriptions());
    // Registers DrawnPane under this class ID so that descriptions naming it can build it.
    URegistrar::RegisterClass<DrawnPane>(MakeOSType("Tst1"));
    struct Case {
        const char* action;
        ResIDT dialog;
        std::function<void(LWindow&)> act;
        MessageT expected;
    };
    // In dialog 1000, OK is pane 10 and Cancel is pane 11. Dialog 1006 has no Cancel button, so
    // its close box and Escape both end with msg_OK.
    const Case cases[] = {
        {"OK clicked", 1000, [](LWindow& d) { dynamic_cast<LStdButton*>(d.FindPaneByID(10))->SimulateHotSpotClick(); }, msg_OK},
        {"Cancel clicked", 1000, [](LWindow& d) { dynamic_cast<LStdButton*>(d.FindPaneByID(11))->SimulateHotSpotClick(); }, msg_Cancel},
        {"Return", 1000, [](LWindow& d) { SendKey(d.GetWidget(), Qt::Key_Return); }, msg_OK},
        {"Escape", 1000, [](LWindow& d) { SendKey(d.GetWidget(), Qt::Key_Escape); }, msg_Cancel},
        {"close box", 1000, [](LWindow& d) { d.GetWidget()->close(); }, msg_Cancel},
        {"close box, no Cancel button", 1006, [](LWindow& d) { d.GetWidget()->close(); }, msg_OK},
        {"Escape, no Cancel button", 1006, [](LWindow& d) { SendKey(d.GetWidget(), Qt::Key_Escape); }, msg_OK},
    };
    for (const Case& c : cases) {
        StDialogHandler handler(c.dialog, nullptr);
        handler.GetDialog()->Show();
        // A single pass before any action must not produce an answer.
        EXPECT_EQ(handler.DoDialog(), msg_Nothing) << c.action << ": an answer before any";
        // The timer fires only when events are processed inside a DoDialog pass, which is why it
        // captures the case and the handler by reference: both are still alive at that point.
        QTimer::singleShot(0, [&] { c.act(*handler.GetDialog()); });
        EXPECT_EQ(RunToAnswer(handler, 20), c.expected) << c.action;
        // The dialog is still shown after the answer, so it is the handler that reports the end.
        EXPECT_TRUE(handler.GetDialog()->IsVisible()) << c.action << ": the handler, not the dialog, ends it";
    }
}

TEST(StDialogHandler, DialogIsModal)
{
    StResourceFolder descriptions(TestDescriptions());
    StDialogHandler handler(1006, nullptr);
    EXPECT_EQ(handler.GetDialog()->GetWidget()->windowModality(), Qt::ApplicationModal);
}

TEST(StTimedDialogHandler, PressesItsButtonOnlyWhenTheCountdownRanOut)
{
    StResourceFolder descriptions(TestDescriptions());
    // Dialog 1006 again. The last argument is the countdown in seconds, as the 60-second case
    // below shows.
    StTimedDialogHandler waiting(1006, nullptr, 1, 0);
    // Even with a zero countdown, nothing is pressed until StartCountdown is called.
    EXPECT_EQ(RunToAnswer(waiting, 5), msg_Nothing) << "no countdown started";

    StTimedDialogHandler started(1006, nullptr, 1, 0);
    started.StartCountdown();
    EXPECT_EQ(RunToAnswer(started, 5), msg_OK);

    StTimedDialogHandler longer(1006, nullptr, 1, 60);
    longer.StartCountdown();
    EXPECT_EQ(RunToAnswer(longer, 5), msg_Nothing) << "a minute has not passed";
}

class ThreadedDialogTest : public ::testing::Test {
protected:
    ~ThreadedDialogTest() override
    {
        // Ends the turn-counting thread's loop, then pumps the event loop up to 1000 times until
        // no LThread remains, so the threads stop before the fields they use are destroyed.
        mStop = true;
        for (int pass = 0; LThread::CountThreads() > 0 && pass < 1000; ++pass)
            UEventLoop::ProcessNextEvent();
    }

    // Starts a thread that runs dialog 1006 until it answers.
    void StartDialogThread()
    {
        (new FunctionThread([this] {
            // The handler lives on the thread's own stack. mHandler is published only after Show
            // and cleared once an answer arrives, which lets the main thread poll it to see when
            // the dialog is up and when the thread has moved on.
            StDialogHandler handler(1006, nullptr);
            handler.GetDialog()->Show();
            mHandler = &handler;
            mAnswer = RunToAnswer(handler, 1000000);
            mHandler = nullptr;
        }))->Resume();
    }

    // Passes of the event loop for the given time; answers how many.
    static int RunFor(std::chrono::milliseconds duration)
    {
        int passes = 0;
        for (const auto end = Clock::now() + duration; Clock::now() < end; ++passes)
            UEventLoop::ProcessNextEvent();
        return passes;
    }

    // Passes until `done` holds, at most five seconds; answers `done`.
    static bool RunUntil(const std::function<bool()>& done)
    {
        // The condition is checked once more after the loop, so a condition that becomes true on
        // the last pass still counts.
        for (const auto end = Clock::now() + std::chrono::seconds(5); !done() && Clock::now() < end;)
            UEventLoop::ProcessNextEvent();
        return done();
    }

    void PressOK()
    {
        // An ASSERT in this helper only returns from the helper; the test itself continues.
        ASSERT_NE(mHandler, nullptr) << "the dialog is not up";
        // Pane 1 is the OK button of dialog 1006.
        dynamic_cast<LStdButton*>(mHandler->GetDialog()->FindPaneByID(1))->SimulateHotSpotClick();
    }

    StResourceFolder mDescriptions{TestDescriptions()};
    LYieldAttachment mYield;
    StDialogHandler* mHandler = nullptr;
    MessageT mAnswer = msg_Nothing;
    bool mStop = false;

    void SetUp() override { UEventLoop::AddAttachment(&mYield); }
};

TEST_F(ThreadedDialogTest, ModalDialogInAThreadLetsTheOtherThreadsRun)
{
    int turns = 0;
    (new FunctionThread([&] {
        while (!mStop) {
            ++turns;
            LThread::Yield();
        }
    }))->Resume();
    StartDialogThread();
    ASSERT_TRUE(RunUntil([this] { return mHandler != nullptr; })) << "the dialog did not come up";

    const int turnsBefore = turns;
    // While the dialog waits in its own thread, the other thread must get more than ten turns
    // within the five-second limit.
    EXPECT_TRUE(RunUntil([&] { return turns - turnsBefore > 10; })) << "the other thread was held up by the dialog";
    PressOK();
    EXPECT_TRUE(RunUntil([this] { return mAnswer != msg_Nothing; }));
    EXPECT_EQ(mAnswer, msg_OK);
    // A null mHandler shows that the dialog thread has returned from RunToAnswer.
    EXPECT_EQ(mHandler, nullptr) << "the dialog's thread did not go on";
}

TEST_F(ThreadedDialogTest, EventLoopSleepsWhileTheOnlyThreadWaitsOnADialog)
{
    StartDialogThread();
    ASSERT_TRUE(RunUntil([this] { return mHandler != nullptr; })) << "the dialog did not come up";
    // Only the dialog thread is running here, so nothing else keeps the loop busy.
    const int passes = RunFor(std::chrono::milliseconds(500));
    // The wake-up comes every sleep time (6 ticks): about 5 passes, where spinning makes thousands.
    EXPECT_LT(passes, 60);
    PressOK();
    EXPECT_TRUE(RunUntil([this] { return mAnswer != msg_Nothing; }));
    EXPECT_EQ(mAnswer, msg_OK);
}

} // namespace
