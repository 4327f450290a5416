#pragma once
// Window and web-view state queries, the maximise toggle, printing and the developer tools. Nothing here
// moves, resizes, closes or creates a window.
#include "bridge.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vdz {

void register_window_commands(Bridge& bridge, GtkWindow* window, WebKitWebView* view);

} // namespace vdz
