/*
 * Runs WindowRaiser against a throwaway Xvfb server in which the test itself holds
 * substructure-redirect on the root window, so it receives the client messages a window manager
 * would. XvfbDisplay starts the server, reads the display number it reports and points DISPLAY at
 * it for the fixture's lifetime, restoring the old value afterwards. Each test makes client
 * windows tagged with _NET_WM_PID and appended to the root's _NET_CLIENT_LIST, calls Raise with a
 * list of pids, then drains the event queue to see which activation requests arrived.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "launcher/WindowRaiser.h"

// Declared so posix_spawnp can hand the test's own environment to Xvfb.
extern char** environ;

namespace {

// A private X display (Xvfb) for the test's scope, as $DISPLAY. Xvfb tells the number
// of the display it took once it accepts clients.
class XvfbDisplay {
public:
    // If pipe or spawn fails, or Xvfb closes the pipe without writing a number, mName stays empty,
    // Ready() is false and DISPLAY is not changed here.
    XvfbDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe's write end becomes descriptor 3 in the child, matching the "-displayfd 3"
        // argument, where Xvfb writes the display number it took followed by a newline.
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr};
        const bool started =
            posix_spawnp(&mPid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must be closed, or read below would never see
        // end-of-file if Xvfb exits without writing.
        close(ready[1]);
        std::string number;
        char c;
        // Blocks until Xvfb writes its number. For example, "1\n" gives number "1", and DISPLAY
        // becomes ":1".
        while (started && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (number.empty())
            return;
        if (const char* saved = std::getenv("DISPLAY"))
            mSaved = saved;
        mName = ":" + number;
        setenv("DISPLAY", mName.c_str(), 1);
    }
    // DISPLAY is put back before the server is stopped, and waitpid reaps the child so no zombie
    // is left.
    ~XvfbDisplay()
    {
        if (mSaved.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", mSaved.c_str(), 1);
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    // A copy would signal the same pid and restore DISPLAY a second time.
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Ready() const { return !mName.empty(); }

private:
    pid_t mPid = -1;
    std::string mName;
    std::string mSaved;
};

// The test plays the window manager: it takes the requests sent to the root window.
class WindowRaiserTest : public ::testing::Test {
protected:
    // mDisplay is a member and is built before SetUp runs, so DISPLAY already names Xvfb when
    // xcb_connect reads it through the null display argument.
    void SetUp() override
    {
        if (!mDisplay.Ready())
            GTEST_SKIP() << "Xvfb is not available";
        mConnection.reset(xcb_connect(nullptr, nullptr));
        ASSERT_EQ(xcb_connection_has_error(mConnection.get()), 0);
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(C())).data->root;
        // X allows only one client to select SubstructureRedirect on a window, so the checked
        // request fails if another client already holds it. While the test holds it, client
        // messages sent to the root with that mask reach this connection.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(C(), xcb_change_window_attributes_checked(C(), mRoot, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        ASSERT_EQ(error, nullptr);
    }

    xcb_connection_t* C() const { return mConnection.get(); }

    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(C(), xcb_intern_atom(C(), 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply->atom;
    }

    // A window of process `pid`, listed as a client of the window manager.
    xcb_window_t MakeClient(uint32_t pid)
    {
        const xcb_window_t window = xcb_generate_id(C());
        xcb_create_window(C(), XCB_COPY_FROM_PARENT, window, mRoot, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // A single 32-bit CARDINAL holding the pid, replacing any earlier value.
        xcb_change_property(C(), XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        // APPEND grows the list, so two MakeClient calls leave both windows listed in creation
        // order.
        xcb_change_property(C(), XCB_PROP_MODE_APPEND, mRoot, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
        xcb_flush(C());
        return window;
    }

    // The activation requests that reached the window manager so far.
    std::vector<xcb_client_message_event_t> Requests()
    {
        // A round trip. Once the reply is in, the events the server queued for this connection
        // before handling the request have been read, so the poll loop sees them.
        std::free(xcb_get_input_focus_reply(C(), xcb_get_input_focus(C()), nullptr));
        std::vector<xcb_client_message_event_t> requests;
        while (xcb_generic_event_t* event = xcb_poll_for_event(C())) {
            // Masking with 0x7f clears the high bit that X sets on events delivered through
            // SendEvent, which is how client messages from another client arrive.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                requests.push_back(*reinterpret_cast<xcb_client_message_event_t*>(event));
            std::free(event);
        }
        return requests;
    }

    // Members are destroyed in reverse order, so the connection closes before Xvfb is killed and
    // DISPLAY restored.
    XvfbDisplay mDisplay;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> mConnection{nullptr, &xcb_disconnect};
    xcb_window_t mRoot = 0;
};

TEST_F(WindowRaiserTest, AsksTheWindowManagerToActivateTheApplicationsWindow)
{
    // The first window's pid is not asked for. Of the two pids passed, only 4000002 owns a window,
    // so exactly one request, for the second window, is expected.
    MakeClient(4000001);
    const xcb_window_t window = MakeClient(4000002);
    EXPECT_TRUE(WindowRaiser::Raise({4000003, 4000002}));
    const std::vector<xcb_client_message_event_t> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, window);
    EXPECT_EQ(requests[0].type, Atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(requests[0].format, 32);
    EXPECT_EQ(requests[0].data.data32[0], 2u);
}

TEST_F(WindowRaiserTest, AnApplicationWithoutWindowsIsLeftAlone)
{
    MakeClient(4000001);
    // Both a pid with no window and an empty list make Raise return false and send nothing.
    EXPECT_FALSE(WindowRaiser::Raise({4000009}));
    EXPECT_FALSE(WindowRaiser::Raise({}));
    EXPECT_TRUE(Requests().empty());
}

// A plain test with no Xvfb fixture. DISPLAY is removed so no connection can be made, and it is
// put back only if it was set before.
TEST(WindowRaiser, WithoutAnXDisplayNothingHappens)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_FALSE(WindowRaiser::Raise({getpid()}));
    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
}

} // namespace
