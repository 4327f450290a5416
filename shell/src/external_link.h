#pragma once
// Addresses the page may hand to the desktop's own programs (the default browser or mail program). The page is
// never trusted to pick a handler: only https: and mailto: addresses pass, checked and parsed here, so a page
// cannot make the desktop open a local file, run a "scheme handler" program or smuggle a second argument.
#include "result.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vdz {

// Longer addresses are refused: nothing the interface links to comes near it, and some handlers truncate.
inline constexpr std::size_t kMaxExternalLinkBytes = 2048;

// The address unchanged when it may be opened outside the interface; otherwise an error saying why.
// Accepted: valid UTF-8 of 1 to kMaxExternalLinkBytes bytes, with no control, space or bidirectional-override
// character, that GLib's strict URI parser reads as https with a host and no user part, or mailto with a
// recipient and no authority.
Result<std::string> checked_external_link(std::string_view url);

} // namespace vdz
