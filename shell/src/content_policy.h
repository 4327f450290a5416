#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vdz {

// The policy of every page the shell serves: own assets only, inline styles, data:/blob: images, no network.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self'";

// Scripts the shell injects into the page (user scripts), in injection order.
const std::vector<std::string>& injected_scripts();

// "'sha256-<base64>'" source expression of a script's text.
std::string script_hash_source(std::string_view script);

// The policy with the given hash sources appended to script-src.
std::string policy_with_hashes(std::string_view policy, const std::vector<std::string>& hash_sources);

} // namespace vdz
