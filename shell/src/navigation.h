#pragma once
// What the web view may show and whom the bridge answers, free of GTK so the rules can be tested alone.
//
// The interface is the only document the window shows: top-level navigation goes to the interface's own scheme and
// host only. blob: and data: addresses, which the interface uses to offer files, become downloads and never a
// document (a document made from a blob would run with the bridge's full rights). Everything else, about:blank
// included, is refused, as is every new window.
#include <string_view>

namespace vdz {

enum class Navigation { Allow, Download, Refuse };

// True for an address of the interface itself: vididezida://app/ followed by a path.
bool is_interface_address(std::string_view uri);

// The decision for a navigation of the window to uri.
Navigation decide_navigation(std::string_view uri);

} // namespace vdz
