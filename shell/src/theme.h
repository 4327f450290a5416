#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vdz {

// "dark" when the desktop prefers dark (portal value 1), "light" otherwise, including no answer.
std::string theme_name(std::optional<std::uint32_t> portal_color_scheme);

// org.freedesktop.appearance color-scheme from the desktop portal on the session bus; nullopt when there is
// no bus, no portal or no such setting. Blocks at most timeout_ms.
std::optional<std::uint32_t> read_portal_color_scheme(int timeout_ms = 500);

} // namespace vdz
