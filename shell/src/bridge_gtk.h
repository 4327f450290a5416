#pragma once
// Connects the page's message handler window.webkit.messageHandlers.vididezida to a Bridge.
#include "bridge.h"

#include <functional>
#include <string>
#include <webkit2/webkit2.h>

namespace vdz {

inline constexpr const char* kBridgeHandlerName = "vididezida";

// Whether the document now shown is the interface's own: messages from any other document are refused before
// they are read (a document the page managed to open must not inherit the bridge's rights).
using DocumentCheck = std::function<bool()>;

inline constexpr const char* kForeignDocument = "opération non permise : document étranger à l'interface";

// A message as the page posted it, read into JSON: JSON values only, at most 32 levels deep, texts whole (a NUL
// inside one included), whole numbers as integers; absent members left out. An error for anything else.
Result<Json> message_json(JSCValue* value);

// The bridge and the label must outlive the content manager's use of them.
void attach_bridge(WebKitUserContentManager* manager, const Bridge* bridge, const std::string* window_label,
                   DocumentCheck is_interface_document);

} // namespace vdz
