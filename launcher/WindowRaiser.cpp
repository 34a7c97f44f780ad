/*
 * Asks the X window manager to activate a window of the given processes over a short-lived xcb
 * connection. It reads the root window's _NET_CLIENT_LIST, checks each window's _NET_WM_PID, and
 * sends a _NET_ACTIVE_WINDOW client message for the first match.
 */
#include "launcher/WindowRaiser.h"

#include <xcb/xcb.h>

#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The requester of _NET_ACTIVE_WINDOW: 2 is a pager or task bar acting for the person.
constexpr uint32_t kSourcePager = 2;

// xcb replies are allocated for the caller to free, hence std::free as the deleter.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 0, so the atom is created if the server lacks it; a failed request gives
    // XCB_ATOM_NONE.
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property.
std::vector<uint32_t> Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Asks for up to 4096 32-bit units from offset 0. A missing property, or one in another
    // format, gives an empty list.
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 8 bytes give 2 values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t RootWindow(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // A screen number past the last screen yields XCB_WINDOW_NONE.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

namespace WindowRaiser {

bool Raise(const QList<pid_t>& processes)
{
    if (processes.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    int screenNumber = 0;
    // A null display name means $DISPLAY; the screen it names is written to screenNumber.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                                   &xcb_disconnect);
    // xcb_connect returns a connection object even on failure, so the error is checked instead of
    // null.
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = RootWindow(c, screenNumber);
    const xcb_atom_t processAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t activeAtom = Atom(c, "_NET_ACTIVE_WINDOW");
    for (const uint32_t window : Values(c, root, Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> process = Values(c, window, processAtom, XCB_ATOM_CARDINAL);
        // A window without _NET_WM_PID, or with more than one value in it, is skipped.
        if (process.size() != 1 || !processes.contains(pid_t(process.front())))
            continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeAtom;
        event.data.data32[0] = kSourcePager;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root with the substructure masks, as EWMH asks for messages meant for the
        // window manager.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // A round trip: the request has reached the server before the connection closes.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    return false;
}

} // namespace WindowRaiser
