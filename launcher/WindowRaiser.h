#pragma once
// Brings a running application forward the EWMH way: the first window of the X display
// ($DISPLAY) whose _NET_WM_PID is one of its processes is handed to the window manager
// to activate (_NET_ACTIVE_WINDOW, as a task bar asks on a person's click). Without an
// X display, or where the window manager ignores the request, nothing happens.

#include <QList>

#include <sys/types.h>

namespace WindowRaiser {

// Whether a window of `processes` was found and asked forward.
bool Raise(const QList<pid_t>& processes);

} // namespace WindowRaiser
