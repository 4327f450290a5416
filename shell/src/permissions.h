#pragma once
#include <span>
#include <string_view>

namespace vdz {

// Operations the window may call through the bridge. Deny by default: a window label other than "main",
// or an operation not listed, is refused before anything runs.
bool is_permitted(std::string_view window_label, std::string_view operation);

// The "main" window's table, for tests and documentation.
std::span<const std::string_view> main_window_permissions();

} // namespace vdz
