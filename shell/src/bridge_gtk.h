#pragma once
// Connects the page's message handler window.webkit.messageHandlers.vididezida to a Bridge.
#include "bridge.h"

#include <string>
#include <webkit2/webkit2.h>

namespace vdz {

inline constexpr const char* kBridgeHandlerName = "vididezida";

// The bridge and the label must outlive the content manager's use of them.
void attach_bridge(WebKitUserContentManager* manager, const Bridge* bridge, const std::string* window_label);

} // namespace vdz
